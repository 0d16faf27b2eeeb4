// Minimal aliases: a self-contained record of a target's canonical path.
//
// Layout, big-endian (ours; the first six bytes keep the classic alias header):
//   0  user type     32-bit, 0
//   4  alias size    16-bit, the size of the whole record
//   6  version       16-bit, kAliasVersion
//   8  path length   16-bit, bytes of the path
//   10 path          UTF-8, absolute, no NUL
// The reader refuses any record whose sizes disagree with each other or with its bytes.
#include <toolbox/files.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr UInt16 kAliasVersion = 1;
constexpr std::size_t kAliasSizeOffset = 4;
constexpr std::size_t kVersionOffset = 6;
constexpr std::size_t kPathLengthOffset = 8;
constexpr std::size_t kPathOffset = 10;
// Longest path a record holds: the system's limit, well inside the 16-bit size.
constexpr std::size_t kLongestPath = PATH_MAX;

} // namespace

namespace toolbox::files {

// The record of a reference's canonical path.
OSStatus MakeAliasBytes(const FSRef& target, std::vector<unsigned char>& bytes) {
    std::string path;
    if (OSStatus status = PathFromRef(target, path); status != noErr) return status;
    if (path.size() > kLongestPath) return bdNamErr;
    try {
        bytes.assign(kPathOffset + path.size(), 0);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    WriteBigEndian16(bytes.data() + kAliasSizeOffset, static_cast<UInt16>(bytes.size()));
    WriteBigEndian16(bytes.data() + kVersionOffset, kAliasVersion);
    WriteBigEndian16(bytes.data() + kPathLengthOffset, static_cast<UInt16>(path.size()));
    std::memcpy(bytes.data() + kPathOffset, path.data(), path.size());
    return noErr;
}

// Checks a record and makes the reference of its path.
OSStatus ResolveAliasBytes(std::span<const unsigned char> bytes, FSRef& target) {
    if (bytes.size() < kPathOffset) return paramErr;
    std::size_t aliasSize = ReadBigEndian16(bytes.data() + kAliasSizeOffset);
    std::size_t pathLength = ReadBigEndian16(bytes.data() + kPathLengthOffset);
    if (aliasSize != bytes.size() || ReadBigEndian16(bytes.data() + kVersionOffset) != kAliasVersion ||
        kPathOffset + pathLength != aliasSize || pathLength == 0 || pathLength > kLongestPath)
        return paramErr;
    std::string_view path(reinterpret_cast<const char*>(bytes.data() + kPathOffset), pathLength);
    if (path.front() != '/' || path.find('\0') != std::string_view::npos) return paramErr;
    return MakeRefFromPath(path, target);
}

} // namespace toolbox::files

// Makes an alias handle for the referenced item.
OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* alias) {
    if (target == nullptr || alias == nullptr) return paramErr;
    *alias = nullptr;
    std::vector<unsigned char> bytes;
    if (OSStatus status = toolbox::files::MakeAliasBytes(*target, bytes); status != noErr)
        return static_cast<OSErr>(status);
    return PtrToHand(bytes.data(), alias, static_cast<Size>(bytes.size()));
}

// Resolves an alias handle to a reference.
OSErr FSResolveAlias(const FSRef* /*fromFile*/, AliasHandle alias, FSRef* target, Boolean* wasChanged) {
    if (target == nullptr) return paramErr;
    Size size = GetHandleSize(alias);
    if (MemError() != noErr) return nilHandleErr;
    if (wasChanged) *wasChanged = false;
    std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(*alias),
                                         static_cast<std::size_t>(size));
    return static_cast<OSErr>(toolbox::files::ResolveAliasBytes(bytes, *target));
}
