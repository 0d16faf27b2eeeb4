// Catalog calls: names looked up, folders and files created by name, items deleted, and
// what the catalog knows of an item (folder or not, node ids, the folder holding it).
//
// Names arrive as UTF-16 and are checked to be the name of one item before they touch
// the file system, so a name from outside can never reach another folder.
#include <toolbox/files.h>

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

// Appends the UTF-8 form of one code point.
void AppendUTF8(std::string& text, UInt32 code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

namespace toolbox::files {

// Decodes a UTF-16 name (pairs joined, a lone surrogate refused) and checks it names one item.
OSStatus NameFromUnicode(std::span<const UniChar> name, std::string& text) {
    if (name.empty() || name.size() > 255) return bdNamErr;
    try {
        std::string decoded;
        for (std::size_t index = 0; index < name.size(); ++index) {
            UInt32 unit = name[index];
            if (unit == 0 || unit == '/') return bdNamErr;
            if (unit >= 0xDC00 && unit <= 0xDFFF) return bdNamErr;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (index + 1 >= name.size() || name[index + 1] < 0xDC00 || name[index + 1] > 0xDFFF)
                    return bdNamErr;
                unit = 0x10000 + ((unit - 0xD800) << 10) + (name[++index] - 0xDC00);
            }
            AppendUTF8(decoded, unit);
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
