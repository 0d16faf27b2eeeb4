// The launcher's Windows calls over Win32, converting UTF-8 to and from UTF-16 at the border.
#include "win32_platform.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace launcher {

namespace {

// The first call only measures. Passing -1 makes the count include the NUL: "abc" measures 4, four
// units are converted, and the resize leaves 3. A failed conversion gives an empty string.
std::wstring Widen(const char* text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1)); // without the NUL
    return wide;
}

// The length excludes any NUL, so none has to be trimmed afterwards. A length of 0 makes the
// Windows call answer 0, which gives an empty string.
std::string Narrow(const wchar_t* text, int length) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// Takes over the FILE and closes it, so it must not be null; OpenForReading checks that before
// constructing one.
class StdioFile : public InputFile {
  public:
    explicit StdioFile(FILE* file) : file_(file) {}
    ~StdioFile() override { std::fclose(file_); }
    std::size_t Read(char* buffer, std::size_t size) override { return std::fread(buffer, 1, size, file_); }

  private:
    FILE* file_;
};

} // namespace

std::string Win32Platform::LoadText(unsigned id, std::size_t capacity) {
    // A capacity of 0 must stop here: capacity - 1 would wrap, and LoadStringW gives a zero buffer
    // size a different meaning, storing a pointer to the resource instead of copying text.
    if (capacity == 0) return std::string();
    std::vector<wchar_t> buffer(capacity);
    int length = LoadStringW(instance_, id, buffer.data(), static_cast<int>(buffer.size()));
    std::string text = Narrow(buffer.data(), length);
    // The capacity limits UTF-16 units above but bytes here, and one unit can become three bytes:
    // with capacity 256, 255 units may need 765 bytes and are cut to 255.
    if (text.size() > capacity - 1) text.resize(capacity - 1);
    return text;
}

LauncherPlatform::WindowHandle Win32Platform::ForegroundWindow() {
    return reinterpret_cast<WindowHandle>(GetForegroundWindow());
}

int Win32Platform::ShowMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) {
    // The caption is held in a local so its pointer stays valid during the call. Null must stay
    // null, since an empty string would show an empty title instead of the system's default.
    std::wstring wideCaption = caption != nullptr ? Widen(caption) : std::wstring();
    return MessageBoxW(reinterpret_cast<HWND>(owner), Widen(text).c_str(),
                       caption != nullptr ? wideCaption.c_str() : nullptr, style);
}

std::intptr_t Win32Platform::OpenWithShell(const char* path) {
    // The returned HINSTANCE is really a number, so it is handed on as an integer for comparison
    // with kShellFailureLimit.
    HINSTANCE result = ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result);
}

std::optional<LauncherPlatform::ProcessHandle> Win32Platform::StartProcess(const char* program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring path = Widen(program);
    // The path goes in as the application name, not as a command line, so spaces need no quotes
    // and PATH is not searched.
    if (!CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process)) {
        return std::nullopt;
    }
    // Only the process handle is needed for waiting. It passes to the caller, who must give it to
    // CloseProcess, after WaitForProcess if it waits.
    CloseHandle(process.hThread);
    return reinterpret_cast<ProcessHandle>(process.hProcess);
}

void Win32Platform::WaitForProcess(ProcessHandle process) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(process), INFINITE);
}

void Win32Platform::CloseProcess(ProcessHandle process) {
    CloseHandle(reinterpret_cast<HANDLE>(process));
}

std::string Win32Platform::ModulePath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Narrow(path, static_cast<int>(length));
}

std::unique_ptr<InputFile> Win32Platform::OpenForReading(const char* path) {
    // Binary mode matters: text mode would turn CR LF into LF and take Ctrl-Z as the end of the
    // file.
    FILE* file = _wfopen(Widen(path).c_str(), L"rb");
    if (file == nullptr) return nullptr;
    return std::make_unique<StdioFile>(file);
}

} // namespace launcher
