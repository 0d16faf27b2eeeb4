// Ids of the toolbox's objects in libqel's handle table (object_ids.h).
#include "object_ids.h"

#include <map>

#include "qel/errors.h"
#include "qel/handles.h"

namespace editor {

namespace {

struct Entry {
    uint32_t id;
    // Starts at 1 on registration; only retainedIdValue raises it.
    uint32_t holders;
};

// The id of each object of a kind that has crossed into qel, by its address.
std::map<const void*, Entry>& entriesOf(uint32_t kind) {
    static std::map<uint32_t, std::map<const void*, Entry>> kinds;
    // A kind seen for the first time gets an empty map here, so lookups and releases under it find
    // nothing instead of failing.
    return kinds[kind];
}

qel::Value valueOf(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, void* object, bool hold) {
    auto& entries = entriesOf(kind);
    auto found = entries.find(object);
    // The first crossing counts as one hold whichever function asked. For example, retainedIdValue
    // twice gives 1, then 2, and an idValue in between changes nothing; two releaseId calls then
    // free the id.
    if (found == entries.end())
        found = entries.emplace(object, Entry{fqRegisterHandle(machine, kind, object), 1}).first;
    else if (hold)
        ++found->second.holders;
    return qel::makeValue(tag, found->second.id);
}

} // namespace

qel::Value idValue(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, void* object) {
    return valueOf(machine, kind, tag, object, false);
}

qel::Value retainedIdValue(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, void* object) {
    return valueOf(machine, kind, tag, object, true);
}

void* objectOfId(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, qel::Value value) {
    if (value.tag != tag) fqJump(machine, qel::kRuntimeFailure);
    return fqLookupHandle(machine, value.payload, kind);
}

void releaseId(qel::Machine* machine, uint32_t kind, const void* object) {
    auto& entries = entriesOf(kind);
    auto found = entries.find(object);
    // An object without an id is ignored. Otherwise the test itself drops one hold: 2 becomes 1
    // and returns, 1 becomes 0 and goes on to the release.
    if (found == entries.end() || --found->second.holders > 0) return;
    // Copied out because erase destroys the entry that holds it.
    const uint32_t id = found->second.id;
    entries.erase(found);
    fqReleaseHandle(machine, id, kind);
}

void releaseAllIds(qel::Machine* machine, uint32_t kind) {
    releaseIdsWhere(
        machine, kind, [](const void*, const void*) { return true; }, nullptr);
}

void releaseIdsWhere(qel::Machine* machine, uint32_t kind,
                     bool (*owned)(const void* object, const void* owner), const void* owner) {
    auto& entries = entriesOf(kind);
    for (auto entry = entries.begin(); entry != entries.end();) {
        // Holder counts are not consulted: an id with three holders goes at once.
        if (!owned(entry->first, owner)) {
            ++entry;
            continue;
        }
        const uint32_t id = entry->second.id;
        // erase answers the following entry, which keeps the loop valid after the removal.
        entry = entries.erase(entry);
        fqReleaseHandle(machine, id, kind);
    }
}

} // namespace editor
