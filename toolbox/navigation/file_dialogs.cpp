// The open and save dialogs of Navigation Services: answered by the input script, by a
// person through the file chooser under the sdl backend, or cancelled when nobody can answer.
#include "navigation/file_chooser.h"

#include <toolbox/display.h>
#include <toolbox/input_script.h>
#include <toolbox/navigation.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using toolbox::navigation::FolderEntry;

// Stops the program: the script asked for something the dialog cannot do.
[[noreturn]] void FailScript(const char* dialog, const std::string& why) {
    std::fprintf(stderr, "ostrel: %s cannot take the scripted answer: %s\n", dialog, why.c_str());
    std::abort();
}

// The folder a dialog shows: the default location's, else the home folder, else the working folder.
fs::path FolderShown(const AEDesc* defaultLocation) {
    if (defaultLocation != nullptr && defaultLocation->descriptorType != typeNull) {
        FSRef ref;
        std::string path;
        if (AEGetDescData(defaultLocation, &ref, sizeof ref) == noErr &&
            toolbox::files::PathFromRef(ref, path) == noErr)
            return path;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) return home;
    std::error_code error;
    return fs::current_path(error);
}

// Calls the event callback with a message.
void Notify(NavEventUPP eventProc, NavEventCallbackMessage message, void* userData) {
    if (eventProc == nullptr) return;
    NavCBRec parameters;
    eventProc(message, &parameters, userData);
}

// The folder's entries by name, each offered to the filter.
std::vector<FolderEntry> ListFolder(const fs::path& folder, NavObjectFilterUPP filter, void* userData) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) {
        std::error_code statusError;
        entries.push_back(FolderEntry{item.path(), item.is_directory(statusError), true});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
    if (filter == nullptr) return entries;
    for (FolderEntry& entry : entries) {
        FSRef ref;
        if (toolbox::files::MakeRefFromPath(entry.path.string(), ref) != noErr) continue; // gone meanwhile
        AEDesc item{typeNull, nullptr};
        if (AECreateDesc(typeFSRef, &ref, sizeof ref, &item) != noErr) continue;
        NavFileOrFolderInfo info;
        info.isFolder = entry.isFolder;
        info.visible = entry.path.filename().string().rfind('.', 0) != 0;
        std::error_code sizeError;
        if (!entry.isFolder) info.dataSize = static_cast<SInt64>(fs::file_size(entry.path, sizeError));
        entry.offered = filter(&item, &info, userData, kNavFilteringBrowserList);
        AEDisposeDesc(&item);
    }
    return entries;
}

// A length-prefixed copy of text (cut to 255 bytes).
Str255 PascalString(const std::string& text) {
    Str255 result{};
    result[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255));
    std::memcpy(result.data() + 1, text.data(), result[0]);
    return result;
}

// Puts one file reference into the reply's selection.
OSErr SelectPath(NavReplyRecord& reply, const fs::path& path) {
    FSRef ref;
    if (OSStatus result = toolbox::files::MakeRefFromPath(path.string(), ref); result != noErr)
        return static_cast<OSErr>(result);
    if (OSErr result = AECreateList(nullptr, 0, false, &reply.selection); result != noErr) return result;
    return AEPutPtr(&reply.selection, 0, typeFSRef, &ref, sizeof ref);
}

// The scripted answer of a dialog: a path (made absolute against the folder shown), or nothing
// for a cancel or when no script runs.
std::optional<fs::path> ScriptedPath(const char* dialog, const fs::path& folder) {
    std::optional<toolbox::events::DialogAnswer> answer = toolbox::events::TakeDialogAnswer(dialog);
    if (!answer || answer->kind == toolbox::events::DialogAnswer::Kind::Cancel) return std::nullopt;
    if (answer->kind != toolbox::events::DialogAnswer::Kind::File)
        FailScript(dialog, "it wants a file or a cancel");
    fs::path path = answer->path;
    return (path.is_absolute() ? path : folder / path).lexically_normal();
}

// Starts a reply as cancelled.
void ResetReply(NavReplyRecord& reply) {
    reply = NavReplyRecord{};
}

} // namespace

OSErr NavLoad() {
    return noErr;
}

OSErr NavUnload() {
    return noErr;
}

OSErr NavGetDefaultDialogOptions(NavDialogOptions* options) {
    if (options == nullptr) return paramErr;
    *options = NavDialogOptions{};
    return noErr;
}

namespace {

// Who answers: the script while one runs, a person through the chooser under the sdl backend;
// headless without a script nobody can, which reads as a cancel.
bool PersonAnswers() {
    return !toolbox::events::InputScriptActive() &&
           toolbox::display::CurrentBackend() == toolbox::display::BackendKind::Sdl;
}

// A length-prefixed option text, or the fallback when it is empty.
std::string OptionText(const NavDialogOptions* options, Str255 NavDialogOptions::*field,
                       const char* fallback) {
    if (options == nullptr || (options->*field)[0] == 0) return fallback;
    return std::string(reinterpret_cast<const char*>((options->*field).data() + 1), (options->*field)[0]);
}

// Checks a scripted file against the folder's entries: it must be one the filter offered, and no folder.
void CheckScriptedFile(const char* dialog, const fs::path& chosen, const fs::path& folder,
                       const std::vector<FolderEntry>& entries) {
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& candidate) {
        return candidate.path.lexically_normal() == chosen;
    });
    if (entry == entries.end()) FailScript(dialog, chosen.string() + " is not in " + folder.string());
    if (!entry->offered) FailScript(dialog, "the filter refused " + chosen.string());
    if (entry->isFolder) FailScript(dialog, chosen.string() + " is a folder");
}

// Checks a scripted name to save as.
void CheckScriptedSave(const char* dialog, const fs::path& chosen) {
    std::error_code error;
    if (!fs::is_directory(chosen.parent_path(), error))
        FailScript(dialog, "no folder " + chosen.parent_path().string());
    if (fs::is_directory(chosen, error)) FailScript(dialog, chosen.string() + " is a folder");
    if (chosen.filename().string().size() > 255) FailScript(dialog, "the name is longer than 255 bytes");
}

} // namespace

OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                 NavEventUPP eventProc, NavPreviewUPP, NavObjectFilterUPP filterProc, NavTypeListHandle,
                 void* userData) {
    if (reply == nullptr) return paramErr;
    ResetReply(*reply);
    constexpr const char* kDialog = "the open dialog";
    fs::path folder = FolderShown(defaultLocation);
    auto list = [&](const fs::path& shown) { return ListFolder(shown, filterProc, userData); };
    Notify(eventProc, kNavCBStart, userData);
    std::optional<fs::path> chosen;
    if (PersonAnswers()) {
        chosen = toolbox::navigation::RunFileChooser(
            {folder, false, OptionText(options, &NavDialogOptions::windowTitle, "Open"), "", list});
    } else {
        std::vector<FolderEntry> entries = list(folder);
        chosen = ScriptedPath(kDialog, folder);
        if (chosen) CheckScriptedFile(kDialog, *chosen, folder, entries);
    }
    Notify(eventProc, kNavCBTerminate, userData);
    if (!chosen) return userCanceledErr;
    if (OSErr result = SelectPath(*reply, *chosen); result != noErr) return result;
    reply->validRecord = true;
    return noErr;
}

// The name to save as goes into saveFileName, its folder's reference into the selection.
OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                 NavEventUPP eventProc, OSType, OSType, void* userData) {
    if (reply == nullptr) return paramErr;
    ResetReply(*reply);
    constexpr const char* kDialog = "the save dialog";
    fs::path folder = FolderShown(defaultLocation);
    Notify(eventProc, kNavCBStart, userData);
    std::optional<fs::path> chosen;
    if (PersonAnswers()) {
        auto list = [](const fs::path& shown) { return ListFolder(shown, nullptr, nullptr); };
        chosen = toolbox::navigation::RunFileChooser(
            {folder, true, OptionText(options, &NavDialogOptions::windowTitle, "Save"),
             OptionText(options, &NavDialogOptions::savedFileName, ""), list});
    } else {
        chosen = ScriptedPath(kDialog, folder);
        if (chosen) CheckScriptedSave(kDialog, *chosen);
    }
    Notify(eventProc, kNavCBTerminate, userData);
    if (!chosen) return userCanceledErr;
    if (OSErr result = SelectPath(*reply, chosen->parent_path()); result != noErr) return result;
    reply->saveFileName = PascalString(chosen->filename().string());
    std::error_code error;
    reply->replacing = fs::exists(*chosen, error);
    reply->validRecord = true;
    return noErr;
}

OSErr NavDisposeReply(NavReplyRecord* reply) {
    if (reply == nullptr) return paramErr;
    AEDisposeDesc(&reply->selection);
    ResetReply(*reply);
    return noErr;
}
