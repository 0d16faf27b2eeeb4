// oFileSystem: paths split and joined, what a path names, the preferences folder, new
// folders, and copying, moving and trashing through the Finder. Paths are POSIX paths in UTF-8 with "/"
// between names; each path argument is a STRING of at most 1023 bytes (a longer one raises kRuntimeFailure),
// and a path that names nothing is never an error for the tests (ISFILE, ISFOLDER, CHECKCAPITALIZATION) or
// the text natives.
#include <toolbox/appleevents.h>
#include <toolbox/files.h>

#include <span>

#include "files/native_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "services/finder_events.h"

using qel::Machine;
using qel::Value;
using vessa::checkStatus;
using vessa::selfOf;

namespace {

// The path up to and including its last "/"; empty without one.
std::string_view directoryOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The text after the last "/"; empty without one.
std::string_view lastNameOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

// The reference of the path in argument 1; the status says whether it names an item.
OSStatus refOfArgument(Machine* machine, FSRef& ref, bool* isDirectory = nullptr) {
    return toolbox::files::MakeRefFromPath(vessa::textArgument(machine, 1), ref, isDirectory);
}

// Answers whether argument 1 names an existing item that is (or is not) a folder.
void answerKind(Machine* machine, bool folder) {
    FSRef ref;
    bool isDirectory = false;
    bool exists = refOfArgument(machine, ref, &isDirectory) == noErr;
    qel::fqAnswer(machine, qel::makeBoolean(exists && isDirectory == folder));
}

// Queue the reply (never read), always interact, may switch layer: the Finder's way of
// taking a request it carries out on its own.
constexpr AESendMode kFinderSendMode = kAEQueueReply | kAEAlwaysInteract | kAECanSwitchLayer; // 0x72

// Asks the Finder to act on the item of argument 1 ('core' eventID), into the folder of
// argument 2 when intoFolder ('insh'). Returns once the event is sent: how the Finder
// fares, a name clash included, is not told to qel code; a path that names nothing
// raises the status of its look-up.
void sendItemEvent(Machine* machine, AEEventID eventID, bool intoFolder) {
    std::string item = vessa::textArgument(machine, 1);
    std::string folder = intoFolder ? vessa::textArgument(machine, 2) : std::string();
    const vessa::FinderAlias insertHere{keyAEInsertHere, folder};
    std::span<const vessa::FinderAlias> extras;
    if (intoFolder) extras = std::span(&insertHere, 1);
    vessa::sendFinderEvent(machine, kAECoreSuite, eventID, item, extras, kFinderSendMode);
}

} // namespace

// CHECKCAPITALIZATION(path): NONE when the path names nothing, else whether it is, byte
// for byte, the path of the item it names (another spelling, a trailing "/" or a link on
// the way gives false).
QEL_NATIVE(oFileSystemCheckCaps) {
    std::string path = vessa::textArgument(machine, 1);
    FSRef ref;
    if (toolbox::files::MakeRefFromPath(path, ref) != noErr) {
        qel::fqAnswer(machine, gqVoid);
        return;
    }
    std::string canonical;
    checkStatus(machine, toolbox::files::PathFromRef(ref, canonical));
    qel::fqAnswer(machine, qel::makeBoolean(path == canonical));
}

// COPYFILE(source, folder): the Finder copies the item into the folder.
QEL_NATIVE(oFileSystemCopyFile) {
    sendItemEvent(machine, kAEClone, true);
}

// CREATEFOLDER(path): creates the folder self.GETDIRECTORY(path) + self.GETNAME(path)
// unless a folder of that name is there (so the name's last extension is dropped: a path
// ending in New.folder makes New); -120 when the folder part is not a folder or the name
// belongs to a file.
QEL_NATIVE(oFileSystemCreateFolder) {
    Value path = qel::fqArgument(machine, 1, qel::kTagObject);
    std::string folder =
        vessa::textOf(machine, qel::fqSend(machine, Q_GETDIRECTORY, selfOf(machine), {path}));
    path = qel::fqArgument(machine, 1, qel::kTagObject); // the send may have moved it
    std::string name = vessa::textOf(machine, qel::fqSend(machine, Q_GETNAME, selfOf(machine), {path}));
    vessa::UnicodeName unicode = vessa::unicodeName(machine, name);

    FSRef parent;
    bool isDirectory = false;
    checkStatus(machine, toolbox::files::MakeRefFromPath(folder, parent, &isDirectory));
    if (!isDirectory) fqJump(machine, dirNFErr);
    FSRef existing;
    if (FSMakeFSRefUnicode(&parent, unicode.count, unicode.units, 0, &existing) == noErr) {
        FSCatalogInfo info;
        checkStatus(machine, FSGetCatalogInfo(&existing, kFSCatInfoNodeFlags, &info, nullptr));
        if (!(info.nodeFlags & kFSNodeIsDirectoryMask)) fqJump(machine, dirNFErr);
        return;
    }
    FSRef made;
    checkStatus(machine, FSCreateDirectoryUnicode(&parent, unicode.count, unicode.units, &made, nullptr));
    // Tell the windows of the holding folder; a catalog read that fails only skips that.
    FSCatalogInfo info;
    FSRef holder;
    if (FSGetCatalogInfo(&made, kFSCatInfoNodeID, &info, &holder) == noErr)
        FNNotify(&holder, kFNDirectoryModifiedMessage, 0);
}

// FINDPREFERENCESFOLDER: the user's preferences folder, created when missing, without a
// final "/".
QEL_NATIVE(oFileSystemFindPreferencesFolder) {
    FSRef folder;
    checkStatus(machine, FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &folder));
    std::string path;
    checkStatus(machine, toolbox::files::PathFromRef(folder, path));
    vessa::answerText(machine, path);
}

QEL_NATIVE(oFileSystemGetDirectory) {
    vessa::answerText(machine, directoryOf(vessa::textArgument(machine, 1)));
}

// GETEXTENSION(path): the text after the last "." of the last name; empty without a "/"
// or without a "." after it.
QEL_NATIVE(oFileSystemGetExtension) {
    std::string path = vessa::textArgument(machine, 1);
    std::string_view name = lastNameOf(path);
    std::size_t dot = name.rfind('.');
    vessa::answerText(machine, dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
}

// GETNAME(path): the last name cut at its last "."; empty without a "/".
QEL_NATIVE(oFileSystemGetName) {
    std::string path = vessa::textArgument(machine, 1);
    std::string_view name = lastNameOf(path);
    vessa::answerText(machine, name.substr(0, name.rfind('.')));
}

QEL_NATIVE(oFileSystemGetSeparator) {
    vessa::answerText(machine, "/");
}

// GETTITLE: the last name of self's PATH, extension included.
QEL_NATIVE(oFileSystemGetTitle) {
    vessa::answerText(machine, lastNameOf(vessa::fieldText(machine, selfOf(machine), Q_PATH)));
}

QEL_NATIVE(oFileSystemIsFile) {
    answerKind(machine, false);
}

QEL_NATIVE(oFileSystemIsFolder) {
    answerKind(machine, true);
}

// MOVEFILE(source, folder): the Finder moves the item into the folder.
QEL_NATIVE(oFileSystemMoveFile) {
    sendItemEvent(machine, kAEMove, true);
}

// TRASHFILE(path): the Finder moves the item to the trash.
QEL_NATIVE(oFileSystemTrashFile) {
    sendItemEvent(machine, kAEDelete, false);
}

// MAKEPATH(folder, name, extension): folder, a "/" unless it ends in one, name, a "."
// unless the extension starts with one, and the extension; NONE or empty parts are left
// out. A path of 1024 bytes or more raises kRuntimeFailure.
QEL_NATIVE(oFileSystemMakePath) {
    std::string part[3];
    if (qel::integerOf(machine->frame->slots[qel::kSlotCount]) < 3) fqJump(machine, qel::kRuntimeFailure);
    for (int n = 0; n < 3; ++n) {
        Value value = machine->frame->slots[qel::kSlotFirstArgument + n];
        if (value.tag != qel::kTagNone) part[n] = vessa::textOf(machine, value);
    }
    const auto& [folder, name, extension] = part;
    std::string path = folder;
    if (!folder.empty() && folder.back() != '/') path += '/';
    path += name;
    if (!extension.empty() && extension.front() != '.') path += '.';
    path += extension;
    if (path.size() >= static_cast<std::size_t>(vessa::kTextBuffer)) fqJump(machine, qel::kRuntimeFailure);
    vessa::answerText(machine, path);
}
