// File Manager, Windows form: file locations made from full native paths, and data forks
// opened for reading through the wide Win32 file calls (paths are UTF-8 outside).
//
// A location keeps its folder as an index into a process-wide table of folder paths
// (FSRef's first four bytes, little-endian) and its name as UTF-8, so a location holds a
// path of any length the system takes. An open fork is an entry of a process-wide table;
// its refnum is the entry's index + 1. Entries are shared pointers, so a fork closed by
// one thread while the I/O thread reads it keeps its handle until that read ends; every
// read states its position (an OVERLAPPED offset on a synchronous handle).
#include "files/win32/data_fork.h"

#include <toolbox/file_param_blocks.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMostForks = 32767; // refnums are positive SInt16s

std::mutex gMutex;                         // guards both tables
std::vector<std::string> gFolders;         // folder paths, UTF-8, by location index
std::vector<std::shared_ptr<void>> gForks; // open handles by refnum - 1; null: free

// A UTF-8 path in UTF-16; empty when it is not UTF-8.
std::wstring Wide(std::string_view path) {
    if (path.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), length);
    return wide;
}

// The attributes of the item at a UTF-8 path, or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(std::string_view path) {
    const std::wstring wide = Wide(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

// The status of a Win32 error of opening or reading a file.
OSErr StatusOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return fnfErr;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return afpAccessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tmfoErr;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return bdNamErr;
    case ERROR_HANDLE_EOF:
        return eofErr;
    default:
        return ioErr;
    }
}

UInt32 FolderIndexOf(const FSRef& ref) {
    UInt32 index = 0;
    std::memcpy(&index, ref.hidden, sizeof index);
    return index;
}

// The handle of an open fork, or null.
std::shared_ptr<void> ForkOf(FSIORefNum refNum) {
    std::lock_guard lock(gMutex);
    if (refNum <= 0 || static_cast<std::size_t>(refNum) > gForks.size()) return nullptr;
    return gForks[static_cast<std::size_t>(refNum) - 1];
}

} // namespace

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const unsigned char* fileName, FSSpec* location) {
    if (vRefNum != 0 || dirID != 0 || fileName == nullptr || location == nullptr) return paramErr;
    const std::string_view path(reinterpret_cast<const char*>(fileName) + 1, fileName[0]);
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos) return bdNamErr; // a full path is needed
    const std::string_view folder = path.substr(0, slash + 1);
    const std::string_view name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
        return bdNamErr;
    const DWORD folderAttributes = AttributesOf(folder);
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return bdNamErr;
    UInt32 index = 0;
    {
        std::lock_guard lock(gMutex);
        for (; index < gFolders.size() && gFolders[index] != folder; ++index) {
        }
        if (index == gFolders.size()) gFolders.emplace_back(folder);
    }
    *location = FSSpec{};
    std::memcpy(location->parent.hidden, &index, sizeof index);
    location->nameLength = static_cast<UInt8>(name.size());
    std::memcpy(location->name, name.data(), name.size());
    std::string item(folder);
    item += name;
    if (AttributesOf(item) == INVALID_FILE_ATTRIBUTES) return fnfErr;
    return noErr;
}

OSErr FSpOpenDF(const FSSpec* location, SInt8 permission, FSIORefNum* refNum) {
    if (location == nullptr || refNum == nullptr || location->nameLength == 0) return paramErr;
    if (permission != fsRdPerm && permission != 0) return paramErr;
    std::string path;
    {
        std::lock_guard lock(gMutex);
        const UInt32 index = FolderIndexOf(location->parent);
        if (index >= gFolders.size()) return paramErr;
        path = gFolders[index];
    }
    path.append(location->name, location->nameLength);
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return fnfErr;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return notAFileErr;
    HANDLE file =
        CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return StatusOf(GetLastError());
    std::shared_ptr<void> fork(file, [](void* handle) { CloseHandle(handle); });
    std::lock_guard lock(gMutex);
    std::size_t slot = 0;
    for (; slot < gForks.size() && gForks[slot] != nullptr; ++slot) {
    }
    if (slot == kMostForks) return tmfoErr;
    if (slot == gForks.size()) gForks.emplace_back();
    gForks[slot] = std::move(fork);
    *refNum = static_cast<FSIORefNum>(slot + 1);
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
    const std::shared_ptr<void> fork = ForkOf(forkRefNum);
    if (fork == nullptr) return rfNumErr;
    if (forkSize == nullptr) return paramErr;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(fork.get(), &size)) return StatusOf(GetLastError());
    *forkSize = size.QuadPart;
    return noErr;
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
    if (actualCount != nullptr) *actualCount = 0;
    const std::shared_ptr<void> fork = ForkOf(forkRefNum);
    if (fork == nullptr) return rfNumErr;
    // Reads state their position; the no-cache bit means nothing here.
    if ((positionMode & ~noCacheMask) != fsFromStart || positionOffset < 0 ||
        (buffer == nullptr && requestCount > 0))
        return paramErr;
    ByteCount done = 0;
    OSErr result = noErr;
    while (done < requestCount) {
        OVERLAPPED at{};
        const UInt64 position = static_cast<UInt64>(positionOffset) + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD read = 0;
        const DWORD asked = static_cast<DWORD>(std::min<ByteCount>(requestCount - done, 1u << 30));
        if (!ReadFile(fork.get(), static_cast<char*>(buffer) + done, asked, &read, &at)) {
            result = StatusOf(GetLastError());
            break;
        }
        if (read == 0) {
            result = eofErr;
            break;
        }
        done += read;
    }
    if (actualCount != nullptr) *actualCount = done;
    return result;
}

OSErr FSCloseFork(FSIORefNum forkRefNum) {
    std::shared_ptr<void> fork;
    {
        std::lock_guard lock(gMutex);
        if (forkRefNum <= 0 || static_cast<std::size_t>(forkRefNum) > gForks.size() ||
            gForks[static_cast<std::size_t>(forkRefNum) - 1] == nullptr)
            return rfNumErr;
        fork = std::move(gForks[static_cast<std::size_t>(forkRefNum) - 1]);
    }
    return noErr; // the handle closes with the last read that still holds it
}
