// File references: the process-wide table of canonical paths behind FSRef ids.
//
// A path in the table is canonical (realpath) except that its last name may be a link
// that MakeRefOfItem did not follow; either way one item has one path and one id.
//
// An FSRef of ours holds, in native byte order, kReferenceTag in its first four bytes and
// the 32-bit id of its path (index + 1 in the table) in the next four; the other bytes are
// zero. A reference with another tag, an id outside the table or stray bytes was not made
// here and is refused with errFSBadFSRef.
#include <toolbox/files.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr UInt32 kReferenceTag = MakeFourCharCode("path");
constexpr std::size_t kTagOffset = 0;
constexpr std::size_t kIdOffset = 4;
constexpr std::size_t kUsedBytes = 8;

// Canonical paths by id and ids by path; both only grow.
struct PathTable {
    std::mutex mutex;
    std::vector<std::string> paths;                    // id - 1 -> canonical path
    std::unordered_map<std::string, UInt32> idsByPath; // canonical path -> id

    static PathTable& Shared() {
        static PathTable table;
        return table;
    }
};

// The id of a canonical path, entered in the table on first sight; 0 when the table is full.
UInt32 IdOfPath(const std::string& canonical) {
    PathTable& table = PathTable::Shared();
    std::lock_guard lock(table.mutex);
    auto found = table.idsByPath.find(canonical);
    if (found != table.idsByPath.end()) return found->second;
    if (table.paths.size() >= UINT32_MAX - 1) return 0;
    table.paths.push_back(canonical);
    UInt32 id = static_cast<UInt32>(table.paths.size());
    table.idsByPath.emplace(canonical, id);
    return id;
}

// Writes a reference holding id.
void FillRef(FSRef& ref, UInt32 id) {
    std::memset(ref.hidden, 0, sizeof ref.hidden);
    std::memcpy(ref.hidden + kTagOffset, &kReferenceTag, 4);
    std::memcpy(ref.hidden + kIdOffset, &id, 4);
}

// The path a reference stands for, or errFSBadFSRef.
OSStatus PathOfRef(const FSRef& ref, std::string& path) {
    UInt32 tag = 0, id = 0;
    std::memcpy(&tag, ref.hidden + kTagOffset, 4);
    std::memcpy(&id, ref.hidden + kIdOffset, 4);
    if (tag != kReferenceTag || id == 0) return errFSBadFSRef;
    for (std::size_t index = kUsedBytes; index < sizeof ref.hidden; ++index)
        if (ref.hidden[index] != 0) return errFSBadFSRef;
    PathTable& table = PathTable::Shared();
    std::lock_guard lock(table.mutex);
    if (id > table.paths.size()) return errFSBadFSRef;
    path = table.paths[id - 1];
    return noErr;
}

} // namespace

namespace toolbox::files {

// Resolves path to its canonical form and makes the reference of that form.
OSStatus MakeRefFromPath(std::string_view path, FSRef& ref, bool* isDirectory) {
    if (path.find('\0') != std::string_view::npos) return paramErr;
    try {
        std::string text(path);
        std::unique_ptr<char, decltype(&std::free)> resolved(realpath(text.c_str(), nullptr), &std::free);
        if (!resolved) return OSStatusFromErrno(errno);
        struct stat status;
        if (stat(resolved.get(), &status) != 0) return OSStatusFromErrno(errno);
        UInt32 id = IdOfPath(resolved.get());
        if (id == 0) return memFullErr;
        FillRef(ref, id);
        if (isDirectory) *isDirectory = S_ISDIR(status.st_mode);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Resolves the folder part of path and makes the reference of the last name in it, a
// link not followed. A path without a last name ("/", "a/", ".", "..") is resolved whole.
OSStatus MakeRefOfItem(std::string_view path, FSRef& ref) {
    if (path.find('\0') != std::string_view::npos) return paramErr;
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return MakeRefFromPath(path, ref);
    try {
        std::string folder = slash == std::string_view::npos ? std::string(".")
                             : slash == 0                    ? std::string("/")
                                                             : std::string(path.substr(0, slash));
        std::unique_ptr<char, decltype(&std::free)> resolved(realpath(folder.c_str(), nullptr), &std::free);
        if (!resolved) return OSStatusFromErrno(errno);
        std::string item = resolved.get();
        if (item.back() != '/') item += '/';
        item += name;
        struct stat status;
        if (lstat(item.c_str(), &status) != 0) return OSStatusFromErrno(errno);
        UInt32 id = IdOfPath(item);
        if (id == 0) return memFullErr;
        FillRef(ref, id);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// The canonical path of a reference, checked to name an item still.
OSStatus PathFromRef(const FSRef& ref, std::string& path) {
    try {
        std::string found;
        if (OSStatus status = PathOfRef(ref, found); status != noErr) return status;
        struct stat status;
        if (lstat(found.c_str(), &status) != 0) return OSStatusFromErrno(errno);
        path = std::move(found);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

} // namespace toolbox::files

// Makes a reference to the item at a NUL-terminated path.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (path == nullptr || ref == nullptr) return paramErr;
    bool directory = false;
    OSStatus status = toolbox::files::MakeRefFromPath(reinterpret_cast<const char*>(path), *ref, &directory);
    if (status == noErr && isDirectory) *isDirectory = directory;
    return status;
}

// Writes the canonical path of a reference, NUL-terminated, when it fits.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (ref == nullptr || path == nullptr || maxPathSize == 0) return paramErr;
    std::string text;
    if (OSStatus status = toolbox::files::PathFromRef(*ref, text); status != noErr) return status;
    if (text.size() >= maxPathSize) return bdNamErr;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}
