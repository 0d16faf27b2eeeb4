// Memory Manager internals: the records behind handles and pointers and the registry
// that tells live blocks from null, disposed or foreign ones.
#pragma once

#include <toolbox/types.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace toolbox::memory {

// Largest block we hand out, 2 GiB (less a byte where Size, a long, has 32 bits, as on
// Windows); also keeps size arithmetic far from overflow.
inline constexpr Size kMaximumBlockSize =
    static_cast<Size>(std::min<long long>(1LL << 31, std::numeric_limits<Size>::max()));

// A relocatable block. The handle is &master, so master must stay the record's first field.
struct HandleRecord {
    char* master = nullptr; // the block's bytes; moves only while unlocked
    Size size = 0;          // bytes in use, as GetHandleSize reports
    Size capacity = 0;      // bytes allocated at master (at least 1)
    bool locked = false;    // set by HLock: the block must not move
};

// Every live handle and pointer, guarded by one mutex.
struct Registry {
    std::mutex mutex;
    std::unordered_map<Handle, std::unique_ptr<HandleRecord>> handles; // keyed by &record->master
    std::unordered_map<Ptr, Size> pointers;                            // block address -> size

    // The process-wide registry.
    static Registry& Shared();
    // The live record of handle, or null; caller holds mutex.
    HandleRecord* FindHandle(Handle handle);
};

// Stores the result of the current call for MemError and returns it.
OSErr SetResult(OSErr result);
// The result of the last call on this thread.
OSErr LastResult();

} // namespace toolbox::memory
