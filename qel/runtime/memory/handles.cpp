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
    uint32_t length = 0; // bytes behind object, for kBufferHandleKind entries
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

// Generations run from 1 to the mask and wrap back to 1.
uint32_t nextGeneration(uint32_t generation) {
    return generation == kGenerationMask ? 1 : generation + 1;
}

// Registers object under kind with length; answers the id (raises when the table is full).
uint32_t registerEntry(Machine* machine, uint32_t kind, void* object, uint32_t length) {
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
            entry.length = length;
            id = (entry.generation << kIndexBits) | index;
        } else {
            id = 0;
        }
    }
    if (id == 0) fqJump(machine, kOutOfMemory);
    return id;
}

// The object of the live entry id of kind and its length; raises when there is none.
void* lookupEntry(Machine* machine, uint32_t id, uint32_t kind, uint32_t* length) {
    HandleTable& handles = table();
    void* object = nullptr;
    bool found;
    {
        std::lock_guard guard(handles.lock);
        Entry* entry = liveEntry(handles, id, kind);
        found = entry != nullptr;
        if (found) {
            object = entry->object;
            if (length != nullptr) *length = entry->length;
        }
    }
    if (!found) fqJump(machine, kRuntimeFailure);
    return object;
}

} // namespace

extern "C" {

uint32_t fqRegisterHandle(Machine* machine, uint32_t kind, void* object) {
    return registerEntry(machine, kind, object, 0);
}

void* fqLookupHandle(Machine* machine, uint32_t id, uint32_t kind) {
    return lookupEntry(machine, id, kind, nullptr);
}

uint32_t fqRegisterBuffer(Machine* machine, void* bytes, uint32_t length) {
    return registerEntry(machine, kBufferHandleKind, bytes, length);
}

void* fqLookupBuffer(Machine* machine, uint32_t id, uint32_t* length) {
    return lookupEntry(machine, id, kBufferHandleKind, length);
}

void fqReleaseHandle(Machine* machine, uint32_t id, uint32_t kind) {
    HandleTable& handles = table();
    bool found;
    {
        std::lock_guard guard(handles.lock);
        Entry* entry = liveEntry(handles, id, kind);
        found = entry != nullptr;
        if (found) {
            *entry = Entry{nullptr, 0, nextGeneration(entry->generation), 0};
            handles.freeIndexes.push_back(id & kIndexMask);
        }
    }
    if (!found) fqJump(machine, kRuntimeFailure);
}

} // extern "C"
