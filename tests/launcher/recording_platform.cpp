// The recording fake of the launcher's Windows calls.
#include "recording_platform.h"

#include "launcher_strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace launcher::testing {

namespace {

// A file served from a string.
class StringFile : public InputFile {
  public:
    explicit StringFile(std::string contents) : contents_(std::move(contents)) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        // offset_ never passes the end, so the subtraction cannot wrap. A 4097-byte file read in
        // blocks of 4096 gives 4096, then 1, then 0 bytes.
        std::size_t length = std::min(size, contents_.size() - offset_);
        std::memcpy(buffer, contents_.data() + offset_, length);
        offset_ += length;
        return length;
    }

  private:
    std::string contents_;
    std::size_t offset_ = 0;
};

std::string Hex(std::uint32_t value) {
    char text[16];
    // Padded to eight digits, so 0x1234 is written 0x00001234; with its terminator that takes 11
    // of the 16 bytes.
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

// The prompt texts sit at IDS_PROMPT_BASE plus their slot, counted from 1. A test can change or
// erase entries afterwards.
RecordingPlatform::RecordingPlatform()
    : strings{{IDS_FILE_ERROR, TEXT_FILE_ERROR},
              {IDS_PROGRAM_ERROR, TEXT_PROGRAM_ERROR},
              {IDS_XML_ERROR, TEXT_XML_ERROR},
              {IDS_QUICKTIME_INSTALL_FAILED, TEXT_QUICKTIME_INSTALL_FAILED},
              {IDS_PROMPT_BASE + 1, TEXT_INSTALL_QT},
              {IDS_PROMPT_BASE + 2, TEXT_UPDATE_QT},
              {IDS_PROMPT_BASE + 3, TEXT_INSTALL_QT_WEB},
              {IDS_PROMPT_BASE + 4, TEXT_UPDATE_QT_WEB},
              {IDS_PROMPT_BASE + 5, TEXT_QT_INSTALLER_NOT_FOUND},
              {IDS_PROMPT_BASE + 6, TEXT_APPLICATION_NOT_FOUND}} {}

std::string RecordingPlatform::LoadText(unsigned id, std::size_t capacity) {
    auto found = strings.find(id);
    // The capacity counts the terminating null, so 256 allows 255 characters. Zero must be caught
    // here, since capacity - 1 would wrap and let the whole text through.
    if (found == strings.end() || capacity == 0) return "";
    return found->second.substr(0, capacity - 1);
}

LauncherPlatform::WindowHandle RecordingPlatform::ForegroundWindow() {
    return kForegroundWindow;
}

int RecordingPlatform::ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                                      unsigned style) {
    // An empty caption and a null one mean different boxes, and the null test must come before the
    // dereference.
    bool promptBox = owner == kForegroundWindow && caption != nullptr && *caption == '\0';
    // Styles are compared whole, so one extra or missing flag sends the box to the general form
    // below.
    if (promptBox && style == (kBoxOk | kBoxSetForeground)) {
        record.push_back(std::string("prompt OK: ") + text);
    } else if (promptBox && style == (kBoxOkCancel | kBoxSetForeground)) {
        record.push_back(std::string("prompt OK/Cancel: ") + text);
    } else if (owner == 0 && caption == nullptr && style == kBoxErrorIcon) {
        record.push_back(std::string("error box: ") + text);
    } else {
        std::string line = "box owner=";
        line += Hex(static_cast<std::uint32_t>(owner));
        line += " caption=";
        if (caption != nullptr) {
            line += '"';
            line += caption;
            line += '"';
        } else {
            line += "null";
        }
        line += " style=";
        line += Hex(style);
        line += ": ";
        line += text;
        record.push_back(line);
    }
    // Answers are used up one per box, whatever its kind, so a script must also count error boxes.
    if (answers.empty()) return 1; // IDOK
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::intptr_t RecordingPlatform::OpenWithShell(const char* path) {
    bool found = programs.count(path) != 0;
    record.push_back(std::string("shell open ") + path + (found ? "" : " (not found)"));
    // ShellExecute reports success with a value above 32, which 42 satisfies and 2 does not.
    return found ? 42 : 2; // 2: ERROR_FILE_NOT_FOUND
}

std::optional<LauncherPlatform::ProcessHandle> RecordingPlatform::StartProcess(const char* program) {
    bool found = programs.count(program) != 0;
    record.push_back(std::string("start ") + program + (found ? "" : " (not found)"));
    if (!found) return std::nullopt;
    // Switches CurrentQuickTime to the state after installation. A failed start returns before
    // this, and OpenWithShell never sets it.
    processStarted_ = true;
    return kProcess;
}

void RecordingPlatform::WaitForProcess(ProcessHandle process) {
    // The handle is checked against the one StartProcess gave out, so waiting on a wrong handle
    // shows up in the record.
    record.push_back(process == kProcess ? "wait for process" : "wait for unknown process");
}

void RecordingPlatform::CloseProcess(ProcessHandle process) {
    record.push_back(process == kProcess ? "close process" : "close unknown process");
}

std::string RecordingPlatform::ModulePath() {
    // Neither outcome leaves a line in the record.
    if (modulePathThrows) throw std::runtime_error("no module path");
    return modulePath;
}

std::unique_ptr<InputFile> RecordingPlatform::OpenForReading(const char* path) {
    // Paths must match a key exactly, including case and backslashes. A key with empty contents
    // opens as a zero-byte file; a missing key gives null.
    auto found = files.find(path);
    record.push_back(std::string("read ") + path + (found == files.end() ? " (not found)" : ""));
    if (found == files.end()) return nullptr;
    return std::make_unique<StringFile>(found->second);
}

const QuickTimeState& RecordingPlatform::CurrentQuickTime() const {
    // Both conditions are needed: with no later state set, the first one goes on answering even
    // after a process has started.
    return processStarted_ && quickTimeAfterInstaller ? *quickTimeAfterInstaller : quickTime;
}

std::int32_t RecordingPlatform::InitializeQuickTime() {
    // The result and the version are looked up afresh on each call, so starting a process between
    // two calls can change the answer.
    std::int32_t result = CurrentQuickTime().initializeResult;
    record.push_back("QuickTime initialize -> " + std::to_string(result));
    return result;
}

std::int32_t RecordingPlatform::QuickTimeVersion() {
    std::int32_t version = CurrentQuickTime().version;
    record.push_back("QuickTime version -> " + Hex(static_cast<std::uint32_t>(version)));
    return version;
}

void RecordingPlatform::TerminateQuickTime() {
    record.push_back("QuickTime terminate");
}

} // namespace launcher::testing
