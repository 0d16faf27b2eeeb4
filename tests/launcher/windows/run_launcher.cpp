// Runs the launcher the way a user would meet it: starts it, reads every message box it shows
// (caption, text and buttons, read back from the box's own controls) into the test log,
// answers each with the next scripted answer, and waits for the launcher and the programs it
// started to end.
//
// Usage: run-launcher LAUNCHER [ok|cancel]...   (a box beyond the script is answered OK)
// Exit code: 0 when the launcher ended in time, 2 when it had to be stopped, 3 on bad usage.
#include "test_log.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLauncherTimeLimit = std::chrono::seconds(60);
constexpr DWORD kChildTimeLimitMs = 30000;

std::string Narrow(const wchar_t* text) {
    char narrow[4096];
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return std::string(narrow, size > 0 ? static_cast<std::size_t>(size - 1) : 0);
}

std::string WindowText(HWND window) {
    wchar_t text[2048];
    GetWindowTextW(window, text, sizeof text / sizeof text[0]);
    return Narrow(text);
}

// Line breaks written as \n, so that each box is one log line.
std::string OneLine(std::string text) {
    for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;) {
        text.replace(at, 1, text[at] == '\n' ? "\\n" : "\\r");
    }
    return text;
}

// What a message box shows: the texts of its static controls and its buttons by command.
struct BoxContents {
    std::string text;
    std::vector<std::string> buttons;
};

BOOL CALLBACK CollectControl(HWND control, LPARAM contentsAddress) {
    auto& contents = *reinterpret_cast<BoxContents*>(contentsAddress);
    wchar_t className[64];
    GetClassNameW(control, className, 64);
    std::wstring kind(className);
    if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        std::string text = WindowText(control);
        if (!text.empty()) contents.text += text;
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        int command = GetDlgCtrlID(control);
        contents.buttons.push_back(command == IDOK       ? "OK"
                                   : command == IDCANCEL ? "Cancel"
                                                         : "button " + std::to_string(command));
    }
    return TRUE;
}

struct BoxSearch {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM searchAddress) {
    auto& search = *reinterpret_cast<BoxSearch*>(searchAddress);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16];
    if (owner != search.processId || !IsWindowVisible(window) || !GetClassNameW(window, className, 16) ||
        wcscmp(className, L"#32770") != 0) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

// Logs the box, presses the scripted button and waits for the box to go.
void AnswerBox(HWND box, const std::string& answer) {
    BoxContents contents;
    EnumChildWindows(box, CollectControl, reinterpret_cast<LPARAM>(&contents));
    std::string buttons;
    for (const std::string& button : contents.buttons)
        buttons += (buttons.empty() ? "" : ",") + button;
    AppendToTestLog("box caption=\"" + OneLine(WindowText(box)) + "\" buttons=" + buttons + " text=\"" +
                    OneLine(contents.text) + "\"");
    AppendToTestLog("answer " + answer);
    int command = answer == "cancel" ? IDCANCEL : IDOK;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, command)));
    for (auto until = Clock::now() + std::chrono::seconds(10); IsWindow(box) && IsWindowVisible(box);) {
        if (Clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Waits for the processes that parent started (the installer, the application) to end.
void WaitForChildren(DWORD parent) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent) continue;
        if (HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            WaitForSingleObject(child, kChildTimeLimitMs);
            CloseHandle(child);
        }
    }
    CloseHandle(snapshot);
}

} // namespace

int main() {
    // The arguments as Windows has them, in UTF-16: the launcher's path need not be ASCII.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) return 3;
    std::vector<std::string> answers;
    for (int i = 2; i < argc; ++i)
        answers.push_back(Narrow(argv[i]));
    std::size_t nextAnswer = 0;

    std::wstring launcher = argv[1];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(launcher.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        AppendToTestLog("launcher could not be started");
        return 3;
    }
    CloseHandle(process.hThread);

    int status = 0;
    for (auto until = Clock::now() + kLauncherTimeLimit;
         WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT;) {
        if (Clock::now() > until) {
            TerminateProcess(process.hProcess, 1);
            AppendToTestLog("launcher stopped after 60 s");
            status = 2;
            break;
        }
        BoxSearch search{process.dwProcessId};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr)
            AnswerBox(search.found, nextAnswer < answers.size() ? answers[nextAnswer++] : "ok");
    }
    WaitForChildren(process.dwProcessId);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    AppendToTestLog("launcher exited " + std::to_string(exitCode));
    CloseHandle(process.hProcess);
    return status;
}
