// The launcher's Windows calls, made with Win32 and the run-time loaded QuickTime library.
// Texts and paths are UTF-8 inside the launcher and UTF-16 for Windows: every call that takes
// or answers text uses the wide form, so names outside the ANSI code page keep working.
#pragma once

#include "launcher_platform.h"
#include "quicktime_library.h"

#include <windows.h>

namespace launcher {

class Win32Platform : public LauncherPlatform {
  public:
    // instance: the program's module, which holds the string table.
    explicit Win32Platform(HINSTANCE instance) : instance_(instance) {}

    std::string LoadText(unsigned id, std::size_t capacity) override;
    WindowHandle ForegroundWindow() override;
    int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) override;
    std::intptr_t OpenWithShell(const char* path) override;
    std::optional<ProcessHandle> StartProcess(const char* program) override;
    void WaitForProcess(ProcessHandle process) override;
    void CloseProcess(ProcessHandle process) override;
    std::string ModulePath() override;
    std::unique_ptr<InputFile> OpenForReading(const char* path) override;
    std::int32_t InitializeQuickTime() override { return quickTime_.Initialize(); }
    std::int32_t QuickTimeVersion() override { return quickTime_.Version(); }
    void TerminateQuickTime() override { quickTime_.Terminate(); }

  private:
    HINSTANCE instance_;
    QuickTimeLibrary quickTime_;
};

} // namespace launcher
