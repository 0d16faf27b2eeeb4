// One run of the Windows launcher: read the configuration, check the installed QuickTime
// against the required version, offer to install or update it, open the application.
//
// The launcher has no window of its own; it speaks only through message boxes: prompts
// (slots 1 to 6, texts from the configuration or the string table) and one error box whose
// text ShowLauncherError picks from the code that ended the run. Every step reaches Windows
// through LauncherPlatform, so the whole run can be driven by a fake.
#pragma once

#include "launcher_config.h"
#include "launcher_platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace launcher {

// Size of the blocks the configuration file is read and parsed in.
inline constexpr std::size_t kBlockSize = 4096;

class Launcher {
  public:
    explicit Launcher(LauncherPlatform& platform);

    // WinMain's work: one pass, then the configuration is cleared. Errors end in the error
    // box; always answers 0.
    int Run();

    // Fills the configuration from the launcher's own XML file beside it or, without one,
    // from the project's "xp" document in the data folder, and records the installed
    // QuickTime version. Throws LauncherError -43 (no file) or 3 (malformed XML).
    void ReadLauncherConfig();
    // Shows prompt slot 1 to 6 unless its show flag is off; false only for Cancel.
    bool AskPrompt(int slot, bool withCancel);
    // The error box for a code that ended the run (none for 0).
    void ShowLauncherError(std::int32_t code);
    // Offers, runs or opens the QuickTime installer; update chooses the update prompts.
    void LaunchQuickTimeInstaller(bool update);
    // Opens the application through the shell; false when no application is configured.
    bool OpenApplication();

    LauncherConfig& config() { return config_; }
    // The XML parser's message after a parse error.
    const char* xmlMessage() const { return block_; }

  private:
    // The installed QuickTime version, or nothing when QuickTime cannot be initialised.
    std::optional<std::int32_t> QueryQuickTimeVersion();
    // Prompt 5, then end the run without an error box.
    [[noreturn]] void InstallerNotFound();

    LauncherPlatform& platform_;
    LauncherConfig config_{};
    char block_[kBlockSize]{}; // the block being parsed; after a parse error, the parser's message
};

} // namespace launcher
