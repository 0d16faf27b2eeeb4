// A fake of the launcher's Windows calls that records every call it answers, in order.
//
// Files live in a map by Windows path; the shell opens and processes start only from the
// paths listed in `programs`. QuickTime answers from `quickTime` until a process has been
// started, and from `quickTimeAfterInstaller` (when set) from then on, as an installer would
// change it. Message boxes are answered from `answers` in turn, OK once they run out.
//
// Each record line is short and exact: prompt boxes (owned by the foreground window, empty
// caption, set-foreground) are written "prompt OK: text" or "prompt OK/Cancel: text", the
// error box (no owner, default caption, error icon) "error box: text", any other box with all
// its arguments, so that a box shown the wrong way never passes for a prompt.
#pragma once

#include "launcher_platform.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace launcher::testing {

// What QuickTime's glue answers: its initialisation result and the version it reports.
struct QuickTimeState {
    std::int32_t initializeResult = 0;
    std::int32_t version = 0;
};

class RecordingPlatform : public LauncherPlatform {
  public:
    RecordingPlatform();

    // Set-up.
    std::string modulePath = "C:\\Disc\\Project.exe";
    bool modulePathThrows = false; // ModulePath throws a std::runtime_error (no error code)
    std::map<std::string, std::string> files;
    std::set<std::string> programs;
    std::map<unsigned, std::string> strings; // the string table; the launcher's own by default
    QuickTimeState quickTime;
    std::optional<QuickTimeState> quickTimeAfterInstaller;
    std::deque<int> answers;

    // What happened.
    std::vector<std::string> record;

    std::string LoadText(unsigned id, std::size_t capacity) override;
    WindowHandle ForegroundWindow() override;
    int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) override;
    std::intptr_t OpenWithShell(const char* path) override;
    std::optional<ProcessHandle> StartProcess(const char* program) override;
    void WaitForProcess(ProcessHandle process) override;
    void CloseProcess(ProcessHandle process) override;
    std::string ModulePath() override;
    std::unique_ptr<InputFile> OpenForReading(const char* path) override;
    std::int32_t InitializeQuickTime() override;
    std::int32_t QuickTimeVersion() override;
    void TerminateQuickTime() override;

    static constexpr WindowHandle kForegroundWindow = 0x1234;
    static constexpr ProcessHandle kProcess = 0x88;

  private:
    const QuickTimeState& CurrentQuickTime() const;
    bool processStarted_ = false;
};

} // namespace launcher::testing
