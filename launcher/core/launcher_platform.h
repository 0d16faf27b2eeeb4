// The Windows calls the launcher makes, as one small interface.
//
// The decision logic (configuration, version checks, prompts, installing and opening) is
// portable C++ over this interface: Launcher.exe implements it with Win32 and the run-time
// loaded QuickTime library, and the tests on Linux implement it with a recording fake.
// Texts and paths cross it as UTF-8; the Win32 side converts them for the wide calls.
// Message box styles and answers use Win32's own values so that they pass through as-is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace launcher {

// Message box styles (MB_OK, MB_OKCANCEL, MB_ICONERROR, MB_SETFOREGROUND) and the Cancel answer.
inline constexpr unsigned kBoxOk = 0x0;
inline constexpr unsigned kBoxOkCancel = 0x1;
inline constexpr unsigned kBoxErrorIcon = 0x10;
inline constexpr unsigned kBoxSetForeground = 0x10000;
inline constexpr int kAnswerCancel = 2;

// What the shell answers when it opened something; 32 or less is a failure.
inline constexpr std::intptr_t kShellFailureLimit = 32;

// QuickTime's version selector, 'qtim'.
inline constexpr std::uint32_t kQuickTimeVersionSelector = 0x7174696D;

// A file opened for reading; closed when destroyed.
class InputFile {
  public:
    virtual ~InputFile() = default;
    // Reads up to size bytes into buffer; fewer means the end of the file (or a read error).
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class LauncherPlatform {
  public:
    using WindowHandle = std::uintptr_t;  // 0: no window
    using ProcessHandle = std::uintptr_t; // a started process, until CloseProcess

    virtual ~LauncherPlatform() = default;

    // String id of the program's string table, cut to capacity - 1 bytes (LoadString).
    virtual std::string LoadText(unsigned id, std::size_t capacity) = 0;
    // The window the user is working in (GetForegroundWindow).
    virtual WindowHandle ForegroundWindow() = 0;
    // A modal message box (MessageBox); a null caption is the system's default. Answers the
    // button chosen.
    virtual int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) = 0;
    // Opens a program, document or URL with the shell's "open" verb, no parameters, no
    // directory, shown normally (ShellExecute); above kShellFailureLimit means success.
    virtual std::intptr_t OpenWithShell(const char* path) = 0;
    // Starts program with no command line, inheriting handles (CreateProcess); nothing when
    // it cannot be started.
    virtual std::optional<ProcessHandle> StartProcess(const char* program) = 0;
    // Waits without limit for a started process to end (WaitForSingleObject).
    virtual void WaitForProcess(ProcessHandle process) = 0;
    // Releases a started process's handle (CloseHandle).
    virtual void CloseProcess(ProcessHandle process) = 0;
    // The full path of the running launcher (GetModuleFileName).
    virtual std::string ModulePath() = 0;
    // Opens a file for reading in binary mode; null when it cannot be opened.
    virtual std::unique_ptr<InputFile> OpenForReading(const char* path) = 0;

    // QuickTime for Windows, loaded at run time: initialisation with flags 0 (0 is success),
    // the version query with kQuickTimeVersionSelector (0 when the query fails), termination.
    virtual std::int32_t InitializeQuickTime() = 0;
    virtual std::int32_t QuickTimeVersion() = 0;
    virtual void TerminateQuickTime() = 0;
};

} // namespace launcher
