// Catalog iterators over a folder's direct contents, and alias files (symbolic links)
// resolved to their targets.
#include <toolbox/files.h>
#include <toolbox/unicode.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <set>

#include "files/volumes.h"

// Lists a folder's direct entries in batches and, separately, resolves symbolic links. Opening
// pairs a directory stream with the folder's path and registers the record in a mutex-guarded set;
// the bulk call and close look the pointer up there before using it. The stream holds the reading
// position, so each bulk call carries on where the last one stopped, until errFSNoMoreItems. The
// link resolver uses no iterator and rewrites the caller's reference in place.
struct FSIteratorRecord {
    DIR* folder = nullptr;
    std::string path; // the folder's canonical path, ending in "/"
};

namespace {

// Live iterators: a closed or forged one is refused instead of touched.
std::mutex gIteratorsMutex;
std::set<FSIterator> gIterators;

// Compares pointer values only, so a stale pointer can be asked about without being dereferenced.
bool isLive(FSIterator iterator) {
    std::lock_guard lock(gIteratorsMutex);
    return gIterators.count(iterator) != 0;
}

// The UTF-16 form of a UTF-8 name, cut at 255 units between characters. Linux names are
// any bytes: one that is not part of valid UTF-8 is taken as its Latin-1 character, and
// the bytes after it are read afresh.
void NameToUnicode(const std::string& text, HFSUniStr255& name) {
    name.length = 0;
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size());
    for (std::size_t index = 0; index < bytes.size();) {
        const toolbox::text::DecodedCharacter decoded = toolbox::text::DecodeUtf8(bytes.subspan(index));
        // A stray byte 0xE9, for example, becomes U+00E9 and uses up one byte.
        UInt32 code = decoded.valid ? UInt32(decoded.codePoint) : UInt32(bytes[index]);
        index += decoded.valid ? decoded.length : 1;
        if (code >= 0x10000) {
            // A pair needs two free units: at length 254 the name ends there rather than with half
            // a pair.
            if (name.length + 2 > 255) break;
            // U+1F600 leaves 0xF600: the top bits 0x3D give 0xD83D, the low ten bits 0x200 give
            // 0xDE00.
            code -= 0x10000;
            name.unicode[name.length++] = static_cast<UniChar>(0xD800 + (code >> 10));
            name.unicode[name.length++] = static_cast<UniChar>(0xDC00 + (code & 0x3FF));
        } else {
            if (name.length + 1 > 255) break;
            name.unicode[name.length++] = static_cast<UniChar>(code);
        }
    }
}

} // namespace

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags flags, FSIterator* iterator) {
    if (container == nullptr || iterator == nullptr) return paramErr;
    if (flags != kFSIterateFlat) return errFSBadIteratorFlags;
    std::string path;
    if (OSStatus status = toolbox::files::PathFromRef(*container, path); status != noErr)
        return static_cast<OSErr>(status);
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return static_cast<OSErr>(OSStatusFromErrno(errno));
    // The root stays "/" while "/tmp" becomes "/tmp/", so an entry's name can be appended
    // directly.
    auto* record = new FSIteratorRecord{folder, path.back() == '/' ? path : path + "/"};
    std::lock_guard lock(gIteratorsMutex);
    gIterators.insert(record);
    *iterator = record;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
    {
        std::lock_guard lock(gIteratorsMutex);
        // Leaving the set comes before the record is freed; a second close finds nothing to erase
        // and stops here.
        if (gIterators.erase(iterator) == 0) return errFSBadIterator;
    }
    closedir(iterator->folder);
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, void*, HFSUniStr255* names) {
    if (actualObjects == nullptr) return paramErr;
    *actualObjects = 0;
    if (containerChanged != nullptr) *containerChanged = false;
    if (!isLive(iterator)) return errFSBadIterator;
    while (*actualObjects < maximumObjects) {
        // readdir answers null both at the end and on failure, and leaves errno alone at the end,
        // so it must be cleared first to tell them apart.
        errno = 0;
        dirent* entry = readdir(iterator->folder);
        // Items already stored still count: with 3 left and room for 10, the caller gets a count
        // of 3 together with errFSNoMoreItems.
        if (entry == nullptr)
            return errno != 0 ? static_cast<OSErr>(OSStatusFromErrno(errno)) : OSErr{errFSNoMoreItems};
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = iterator->path + name;
        FSRef ref;
        // An item gone since the listing is passed over.
        if (toolbox::files::MakeRefOfItem(path, ref) != noErr) continue;
        // The count grows only once an entry is complete, so a skipped entry's slot is reused by
        // the next and the arrays stay packed and parallel.
        const ItemCount index = *actualObjects;
        if (refs != nullptr) refs[index] = ref;
        if (catalogInfos != nullptr && whichInfo != kFSCatInfoNone) {
            OSErr status = FSGetCatalogInfo(&ref, whichInfo, &catalogInfos[index], nullptr);
            if (status != noErr) continue;
        }
        if (names != nullptr) NameToUnicode(name, names[index]);
        ++*actualObjects;
    }
    // The batch is full; this does not promise that more items follow.
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* ref, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased) {
    if (ref == nullptr) return paramErr;
    std::string path;
    if (OSStatus status = toolbox::files::PathFromRef(*ref, path); status != noErr)
        return static_cast<OSErr>(status);
    struct stat item;
    // lstat describes the link itself, which is how a link is recognised.
    if (lstat(path.c_str(), &item) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    const bool aliased = S_ISLNK(item.st_mode);
    if (aliased) {
        std::string target;
        if (resolveAliasChains) {
            char resolved[PATH_MAX];
            // realpath follows the whole chain; a loop or a link to nothing fails.
            if (realpath(path.c_str(), resolved) == nullptr) return fnfErr;
            target = resolved;
        } else {
            char link[PATH_MAX];
            ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
            if (length < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
            target.assign(link, static_cast<std::size_t>(length));
            // A relative target counts from the link's own folder: "../c" in "/a/b/link" becomes
            // "/a/b/../c".
            if (target.empty() || target[0] != '/') target = path.substr(0, path.rfind('/') + 1) + target;
        }
        FSRef resolvedRef;
        if (toolbox::files::MakeRefOfItem(target, resolvedRef) != noErr) return fnfErr;
        // Refills item so that the folder answer below describes the target. The caller's
        // reference is replaced only after this succeeds, so a failed resolve leaves it unchanged.
        if (lstat(target.c_str(), &item) != 0) return fnfErr;
        *ref = resolvedRef;
    }
    // An item that is no link also succeeds, with its reference untouched and false here.
    if (wasAliased != nullptr) *wasAliased = aliased;
    if (targetIsFolder != nullptr) *targetIsFolder = S_ISDIR(item.st_mode);
    return noErr;
}
