// The process-wide handle table behind HANDLE and POINTER payloads.
//
// An id is (generation << 20) | index. Index 0 is never used, so no live id is 0.
// Releasing an entry bumps its generation, so every id handed out before goes stale.

#include "qel/handles.h"

#include <mutex>
#include <vector>

#include "qel/errors.h"

using namespace qel;

namespace {

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

struct Entry {
    void* object = nullptr;
    uint32_t kind = 0; // 0 while the entry is free
    uint32_t generation = 1;
    uint64_t size = kUnknownHandleSize; // bytes of the object, when registered with them
};

struct HandleTable {
    std::mutex lock;
    std::vector<Entry> entries{Entry{}}; // entry 0 is never handed out
    std::vector<uint32_t> freeIndexes;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

// The live entry of id if it has the kind, else null. Call with the lock held.
Entry* liveEntry(HandleTable& handles, uint32_t id, uint32_t kind) {
    uint32_t index = id & kIndexMask;
    if (index == 0 || index >= handles.entries.size()) return nullptr;
    Entry& entry = handles.entries[index];
    if (entry.kind == 0 || entry.kind != kind || entry.generation != (id >> kIndexBits)) return nullptr;
    return &entry;
}

// A copy of the live entry of id if it has the kind; raises kRuntimeFailure otherwise.
Entry liveCopy(Machine* machine, uint32_t id, uint32_t kind) {
    HandleTable& handles = table();
    Entry copy;
    bool found;
    {
        std::lock_guard guard(handles.lock);
        Entry* entry = liveEntry(handles, id, kind);
        found = entry != nullptr;
        if (found) copy = *entry;
    }
    if (!found) fqJump(machine, kRuntimeFailure);
    return copy;
}

// Generations run from 1 to the mask and wrap back to 1.
uint32_t nextGeneration(uint32_t generation) {
    return generation == kGenerationMask ? 1 : generation + 1;
}

} // namespace

extern "C" {

uint32_t fqRegisterHandle(Machine* machine, uint32_t kind, void* object) {
    return fqRegisterSizedHandle(machine, kind, object, kUnknownHandleSize);
}

uint32_t fqRegisterSizedHandle(Machine* machine, uint32_t kind, void* object, uint64_t size) {
    if (kind == 0) fqJump(machine, kRuntimeFailure);
    HandleTable& handles = table();
    uint32_t id;
    {
        std::lock_guard guard(handles.lock);
        uint32_t index;
        if (!handles.freeIndexes.empty()) {
            index = handles.freeIndexes.back();
            handles.freeIndexes.pop_back();
        } else if (handles.entries.size() <= kIndexMask) {
            index = static_cast<uint32_t>(handles.entries.size());
            handles.entries.emplace_back();
        } else {
            index = 0;
        }
        if (index != 0) {
            Entry& entry = handles.entries[index];
            entry.object = object;
            entry.kind = kind;
            entry.size = size;
            id = (entry.generation << kIndexBits) | index;
        } else {
            id = 0;
        }
    }
    if (id == 0) fqJump(machine, kOutOfMemory);
    return id;
}

void* fqLookupHandle(Machine* machine, uint32_t id, uint32_t kind) {
    return liveCopy(machine, id, kind).object;
}

uint64_t fqLookupHandleSize(Machine* machine, uint32_t id, uint32_t kind) {
    return liveCopy(machine, id, kind).size;
}

void fqReleaseHandle(Machine* machine, uint32_t id, uint32_t kind) {
    HandleTable& handles = table();
    bool found;
    {
        std::lock_guard guard(handles.lock);
        Entry* entry = liveEntry(handles, id, kind);
        found = entry != nullptr;
        if (found) {
            *entry = Entry{nullptr, 0, nextGeneration(entry->generation), kUnknownHandleSize};
            handles.freeIndexes.push_back(id & kIndexMask);
        }
    }
    if (!found) fqJump(machine, kRuntimeFailure);
}

} // extern "C"
