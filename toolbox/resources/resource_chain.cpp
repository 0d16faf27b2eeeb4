// Resource chain: open resource files, the current file, resource handles and the
// result of the last call (kept per thread).
//
// Files are kept oldest first; the chain's search walks from the current file toward
// index 0. Each resource owns at most one attached handle at a time: made on first
// use, shared afterwards, forgotten by ReleaseResource (which disposes it) and by
// DetachResource (which hands it to the caller). One mutex guards everything.
#include "resources/resource_chain.h"

#include "resources/resource_parser.h"

#include <toolbox/memory.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace toolbox::resources {

namespace {

// Largest resource file we read; far beyond any real one, it bounds a bad path's cost.
constexpr long kMaximumResourceFileSize = 16L * 1024 * 1024;
// Largest picture file a resource may name.
constexpr long kMaximumPictureFileSize = 64L * 1024 * 1024;

// A resource of an open file and its attached handle, if one has been made.
struct Slot {
    ResourceEntry entry;
    Handle handle = nullptr;
};

// An open resource file.
struct OpenFile {
    ResFileRefNum refNum = kResFileNotOpened;
    std::string path;
    std::vector<Slot> slots;
};

// The whole process-wide state of the Resource Manager.
struct Chain {
    std::mutex mutex;
    std::vector<std::unique_ptr<OpenFile>> files; // oldest first
    ResFileRefNum current = kResFileNotOpened;
    ResFileRefNum lastRefNum = 0; // reference numbers count up from 1 and wrap

    // The process-wide chain.
    static Chain& Shared() {
        static Chain chain;
        return chain;
    }
};

// Result and failure text of the last call, per thread like the Memory Manager's, so that
// a call on one thread never changes what another thread's ResError reads.
thread_local OSErr lastResult = noErr;
thread_local std::string lastMessage;

// Records the result of the call in progress.
void SetResult(OSErr result, std::string message = {}) {
    lastResult = result;
    lastMessage = std::move(message);
}

// Position of an open file in the chain, or nullopt; caller holds the mutex.
std::optional<std::size_t> FindFile(const Chain& chain, ResFileRefNum refNum) {
    for (std::size_t index = 0; index < chain.files.size(); ++index)
        if (chain.files[index]->refNum == refNum) return index;
    return std::nullopt;
}

// Finds the slot of an attached handle anywhere in the chain; caller holds the mutex.
Slot* FindHandle(Chain& chain, Handle handle) {
    if (!handle) return nullptr;
    for (auto& file : chain.files)
        for (Slot& slot : file->slots)
            if (slot.handle == handle) return &slot;
    return nullptr;
}

// The slot of an attached handle, or null with resNotFound recorded; caller holds the mutex.
Slot* FindAttached(Chain& chain, Handle handle) {
    Slot* slot = FindHandle(chain, handle);
    if (slot)
        SetResult(noErr);
    else
        SetResult(resNotFound, "handle is not a resource");
    return slot;
}

// Searches the current file and, unless onlyCurrent, the older files; caller holds the mutex.
Slot* FindResource(Chain& chain, ResType type, SInt16 id, bool onlyCurrent) {
    std::optional<std::size_t> start = FindFile(chain, chain.current);
    if (!start) return nullptr;
    for (std::size_t index = *start + 1; index-- > 0;) {
        for (Slot& slot : chain.files[index]->slots)
            if (slot.entry.type == type && slot.entry.id == id) return &slot;
        if (onlyCurrent) break;
    }
    return nullptr;
}

// Reads a whole file of at most limit bytes; false with the reason in error and, when
// the file is missing, missing set.
bool ReadWholeFile(const std::string& path, long limit, std::vector<unsigned char>& bytes, std::string& error,
                   bool* missing = nullptr) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        int number = errno;
        if (missing) *missing = number == ENOENT;
        error = std::strerror(number);
        return false;
    }
    bytes.clear();
    unsigned char buffer[64 * 1024];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get())) {
        if (long(bytes.size() + count) > limit) {
            error = "larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    if (std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// The folder part of path with its trailing "/", or empty for a bare file name.
std::string FolderOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Makes the handle of a slot when it has none (or when its handle was disposed behind
// our back); sets the result; caller holds the mutex.
Handle AttachHandle(Slot& slot) {
    if (slot.handle) {
        GetHandleSize(slot.handle);
        if (MemError() != nilHandleErr) {
            SetResult(noErr);
            return slot.handle;
        }
        slot.handle = nullptr;
    }
    Handle handle = NewHandle(static_cast<Size>(slot.entry.data.size()));
    if (!handle) {
        SetResult(memFullErr, "no memory for resource " + DescribeType(slot.entry.type) + " " +
                                  std::to_string(slot.entry.id));
        return nullptr;
    }
    if (!slot.entry.data.empty()) std::memcpy(*handle, slot.entry.data.data(), slot.entry.data.size());
    slot.handle = handle;
    SetResult(noErr);
    return handle;
}

// GetResource and Get1Resource.
Handle GetResourceFromChain(ResType type, SInt16 id, bool onlyCurrent) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    Slot* slot = FindResource(chain, type, id, onlyCurrent);
    if (!slot) {
        SetResult(resNotFound, "no resource " + DescribeType(type) + " " + std::to_string(id));
        return nullptr;
    }
    return AttachHandle(*slot);
}

// Disposes every attached handle of a file; caller holds the mutex.
void DisposeHandles(OpenFile& file) {
    for (Slot& slot : file.slots) {
        DisposeHandle(slot.handle);
        slot.handle = nullptr;
    }
}

// Picks the next unused reference number; caller holds the mutex.
ResFileRefNum NextRefNum(Chain& chain) {
    do {
        chain.lastRefNum = chain.lastRefNum >= 32767 ? 1 : ResFileRefNum(chain.lastRefNum + 1);
    } while (FindFile(chain, chain.lastRefNum));
    return chain.lastRefNum;
}

} // namespace

// Finds the resource as GetResource would and hands its entry to use under the lock.
bool ReadResourceEntry(ResType type, SInt16 id, const std::function<void(const ResourceEntry&)>& use) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    Slot* slot = FindResource(chain, type, id, false);
    if (!slot) {
        SetResult(resNotFound, "no resource " + DescribeType(type) + " " + std::to_string(id));
        return false;
    }
    SetResult(noErr);
    use(slot->entry);
    return true;
}

// Finds the resource as GetResource would and hands its bytes to use under the lock.
bool ReadResourceBytes(ResType type, SInt16 id,
                       const std::function<void(std::span<const unsigned char>)>& use) {
    return ReadResourceEntry(type, id, [&](const ResourceEntry& entry) { use(entry.data); });
}

} // namespace toolbox::resources

using namespace toolbox::resources;

// Result of the last Resource Manager call.
OSErr ResError() {
    return lastResult;
}

// Text of the last failure.
std::string ResErrorMessage() {
    return lastMessage;
}

// Opens and parses a resource file and makes it current.
ResFileRefNum OpenResFile(std::string_view path) {
    Chain& chain = Chain::Shared();
    std::string pathText(path);
    {
        std::lock_guard lock(chain.mutex);
        for (auto& file : chain.files) {
            if (file->path == pathText) {
                chain.current = file->refNum;
                SetResult(noErr);
                return file->refNum;
            }
        }
    }
    // Read and parse outside the lock: a large file must not stall other callers.
    auto file = std::make_unique<OpenFile>();
    OSErr result = noErr;
    std::string message;
    try {
        std::vector<unsigned char> text;
        std::string reason;
        bool missing = false;
        if (pathText.empty() || pathText.find('\0') != std::string::npos) {
            result = resFNotFound;
            message = "resource file path is empty or malformed";
        } else if (!ReadWholeFile(pathText, kMaximumResourceFileSize, text, reason, &missing)) {
            result = missing ? resFNotFound : mapReadErr;
            message = pathText + ": cannot read resource file: " + reason;
        } else {
            std::string folder = FolderOf(pathText);
            ResourceFileLoader loader = [&folder](std::string_view relativePath,
                                                  std::vector<unsigned char>& bytes, std::string& error) {
                return ReadWholeFile(folder + std::string(relativePath), kMaximumPictureFileSize, bytes,
                                     error);
            };
            std::vector<ResourceEntry> entries;
            std::string_view contents(reinterpret_cast<const char*>(text.data()), text.size());
            if (!ParseResourceFile(contents, pathText, loader, entries, message)) {
                result = mapReadErr;
            } else {
                for (ResourceEntry& entry : entries)
                    file->slots.push_back(Slot{std::move(entry), nullptr});
            }
        }
    } catch (const std::bad_alloc&) {
        result = memFullErr;
        message = pathText + ": no memory to read the resource file";
    }
    std::lock_guard lock(chain.mutex);
    if (result != noErr) {
        SetResult(result, std::move(message));
        return kResFileNotOpened;
    }
    file->refNum = NextRefNum(chain);
    file->path = std::move(pathText);
    chain.current = file->refNum;
    chain.files.push_back(std::move(file));
    SetResult(noErr);
    return chain.current;
}

// Closes an open file and disposes its attached handles.
void CloseResFile(ResFileRefNum refNum) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    std::optional<std::size_t> index = FindFile(chain, refNum);
    if (!index) {
        SetResult(resFNotFound, "resource file " + std::to_string(refNum) + " is not open");
        return;
    }
    DisposeHandles(*chain.files[*index]);
    chain.files.erase(chain.files.begin() + static_cast<std::ptrdiff_t>(*index));
    if (chain.current == refNum)
        chain.current = chain.files.empty() ? kResFileNotOpened : chain.files.back()->refNum;
    SetResult(noErr);
}

// Makes an open file current.
void UseResFile(ResFileRefNum refNum) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    if (!FindFile(chain, refNum)) {
        SetResult(resFNotFound, "resource file " + std::to_string(refNum) + " is not open");
        return;
    }
    chain.current = refNum;
    SetResult(noErr);
}

// The current file.
ResFileRefNum CurResFile() {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    SetResult(noErr);
    return chain.current;
}

// The path an open file was opened with.
std::string GetResFilePath(ResFileRefNum refNum) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    std::optional<std::size_t> index = FindFile(chain, refNum);
    if (!index) {
        SetResult(resFNotFound, "resource file " + std::to_string(refNum) + " is not open");
        return {};
    }
    SetResult(noErr);
    return chain.files[*index]->path;
}

// A resource from the current file or an older one.
Handle GetResource(ResType type, SInt16 id) {
    return GetResourceFromChain(type, id, false);
}

// A resource from the current file only.
Handle Get1Resource(ResType type, SInt16 id) {
    return GetResourceFromChain(type, id, true);
}

// Checks that handle is an attached resource.
void LoadResource(Handle handle) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    FindAttached(chain, handle);
}

// Disposes an attached resource handle.
void ReleaseResource(Handle handle) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    if (Slot* slot = FindAttached(chain, handle)) {
        DisposeHandle(slot->handle);
        slot->handle = nullptr;
    }
}

// Hands an attached resource handle over to the caller.
void DetachResource(Handle handle) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    if (Slot* slot = FindAttached(chain, handle)) slot->handle = nullptr;
}

// Type, ID and name of an attached resource handle.
void GetResInfo(Handle handle, SInt16* id, ResType* type, std::span<unsigned char, 256> name) {
    Chain& chain = Chain::Shared();
    std::lock_guard lock(chain.mutex);
    Slot* slot = FindAttached(chain, handle);
    if (!slot) {
        name[0] = 0;
        return;
    }
    if (id) *id = slot->entry.id;
    if (type) *type = slot->entry.type;
    // Names are at most 255 bytes: the parser refuses longer ones.
    name[0] = static_cast<unsigned char>(slot->entry.name.size());
    std::memcpy(&name[1], slot->entry.name.data(), slot->entry.name.size());
}
