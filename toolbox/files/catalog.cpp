// Catalog calls: names looked up, folders and files created by name, items deleted, and
// what the catalog knows of an item (folder or not, node ids, the folder holding it).
//
// Names arrive as UTF-16 and are checked to be the name of one item before they touch
// the file system, so a name from outside can never reach another folder.
#include <toolbox/files.h>
#include <toolbox/unicode.h>

#include "files/volumes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

using toolbox::files::PathFromRef;

// The path of name inside the folder parentRef names.
OSStatus ChildPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string& path) {
    if (parentRef == nullptr || (name == nullptr && nameLength > 0)) return paramErr;
    std::string text;
    if (OSStatus status = toolbox::files::NameFromUnicode({name, nameLength}, text); status != noErr)
        return status;
    if (OSStatus status = PathFromRef(*parentRef, path); status != noErr) return status;
    struct stat folder;
    if (stat(path.c_str(), &folder) != 0) return OSStatusFromErrno(errno);
    if (!S_ISDIR(folder.st_mode)) return dirNFErr;
    if (path.back() != '/') path += '/';
    path += text;
    return noErr;
}

// The reference of a path that was just made, when the caller wants one.
OSErr RefOfNewItem(const std::string& path, FSRef* newRef) {
    if (newRef == nullptr) return noErr;
    return static_cast<OSErr>(toolbox::files::MakeRefOfItem(path, *newRef));
}

} // namespace

namespace toolbox::files {

// Decodes a UTF-16 name (pairs joined, a lone surrogate refused) and checks it names one item.
OSStatus NameFromUnicode(std::span<const UniChar> name, std::string& text) {
    if (name.empty() || name.size() > 255) return bdNamErr;
    try {
        std::string decoded;
        for (std::size_t index = 0; index < name.size();) {
            const toolbox::text::DecodedCharacter character = toolbox::text::DecodeUtf16(name.subspan(index));
            if (!character.valid || character.codePoint == 0 || character.codePoint == '/') return bdNamErr;
            unsigned char bytes[toolbox::text::kLongestUtf8Sequence];
            decoded.append(reinterpret_cast<const char*>(bytes),
                           toolbox::text::EncodeUtf8(character.codePoint, bytes));
            index += character.length;
        }
        if (decoded == "." || decoded == "..") return bdNamErr;
        text = std::move(decoded);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

} // namespace toolbox::files

// Looks a name up in a folder.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         UInt32 /*textEncodingHint*/, FSRef* newRef) {
    if (newRef == nullptr) return paramErr;
    std::string path;
    if (OSStatus status = ChildPath(parentRef, nameLength, name, path); status != noErr)
        return static_cast<OSErr>(status);
    return static_cast<OSErr>(toolbox::files::MakeRefOfItem(path, *newRef));
}

// Reads what the catalog knows of the item itself (a link is described, not followed).
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       FSRef* parentRef) {
    if (ref == nullptr) return paramErr;
    std::string path;
    if (OSStatus status = PathFromRef(*ref, path); status != noErr) return static_cast<OSErr>(status);
    std::size_t slash = path.rfind('/'); // canonical paths are absolute: there is one
    std::string folder = slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
    if (catalogInfo != nullptr) {
        struct stat item;
        if (lstat(path.c_str(), &item) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
        if (whichInfo & kFSCatInfoNodeFlags)
            catalogInfo->nodeFlags = S_ISDIR(item.st_mode) ? UInt16{kFSNodeIsDirectoryMask} : UInt16{0};
        if (whichInfo & kFSCatInfoNodeID) catalogInfo->nodeID = static_cast<UInt32>(item.st_ino);
        if (whichInfo & kFSCatInfoVolume) {
            if (OSStatus status = toolbox::files::VolumeOfPath(path, &catalogInfo->volume); status != noErr)
                return static_cast<OSErr>(status);
        }
        if (whichInfo & kFSCatInfoParentDirID) {
            struct stat holder;
            if (stat(folder.c_str(), &holder) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
            catalogInfo->parentDirID = static_cast<UInt32>(holder.st_ino);
        }
    }
    if (parentRef != nullptr) return static_cast<OSErr>(toolbox::files::MakeRefFromPath(folder, *parentRef));
    return noErr;
}

// Makes a folder by name.
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSRef* newRef, UInt32* newDirID) {
    std::string path;
    if (OSStatus status = ChildPath(parentRef, nameLength, name, path); status != noErr)
        return static_cast<OSErr>(status);
    if (mkdir(path.c_str(), 0777) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    if (newDirID != nullptr) {
        struct stat made;
        if (lstat(path.c_str(), &made) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
        *newDirID = static_cast<UInt32>(made.st_ino);
    }
    return RefOfNewItem(path, newRef);
}

// Makes an empty file by name; an existing item of that name is never opened.
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSRef* newRef) {
    std::string path;
    if (OSStatus status = ChildPath(parentRef, nameLength, name, path); status != noErr)
        return static_cast<OSErr>(status);
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    close(descriptor);
    return RefOfNewItem(path, newRef);
}

// Removes a file or link (unlink) or an empty folder (rmdir).
OSErr FSDeleteObject(const FSRef* ref) {
    if (ref == nullptr) return paramErr;
    std::string path;
    if (OSStatus status = PathFromRef(*ref, path); status != noErr) return static_cast<OSErr>(status);
    struct stat item;
    if (lstat(path.c_str(), &item) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    int result = S_ISDIR(item.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    return result == 0 ? OSErr{noErr} : static_cast<OSErr>(OSStatusFromErrno(errno));
}

// Checks the reference; there are no folder windows to tell.
OSStatus FNNotify(const FSRef* ref, FNMessage /*message*/, UInt32 /*flags*/) {
    if (ref == nullptr) return paramErr;
    std::string path;
    return PathFromRef(*ref, path);
}
