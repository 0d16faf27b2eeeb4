// Ids of the toolbox's objects in libqel's handle table, one id per live object and kind.
//
// An object gets its id the first time it crosses into qel and keeps it until it is
// released (before the object is disposed of). Objects several holders keep at once (the
// ports the views' drawing scopes save) are retained once per holder and released once per
// holder: the id goes when the last one lets go. A stale, forged or wrong-kind id raises
// kRuntimeFailure where it is looked up, as does a value of the wrong tag.
#pragma once

#include <cstdint>

#include "qel/machine.h"
#include "qel/value.h"

namespace editor {

// The value (tag kTagHandle or kTagPointer) of object's id under kind; registered now,
// held once, when it has none yet.
qel::Value idValue(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, void* object);
// The same, held once more.
qel::Value retainedIdValue(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, void* object);
// The object behind a value of tag and kind; anything else raises kRuntimeFailure.
void* objectOfId(qel::Machine* machine, uint32_t kind, qel::ValueTag tag, qel::Value value);
// Lets go of object's id once; the id is released with its last holder.
void releaseId(qel::Machine* machine, uint32_t kind, const void* object);
// Releases every id of kind (for the end of their owner, and for tests).
void releaseAllIds(qel::Machine* machine, uint32_t kind);
// Releases the ids of kind whose object answers true to owned.
void releaseIdsWhere(qel::Machine* machine, uint32_t kind,
                     bool (*owned)(const void* object, const void* owner), const void* owner);

} // namespace editor
