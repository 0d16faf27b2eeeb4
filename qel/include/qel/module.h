// Modules, their native stubs, and the calls natives make into the kernel.
//
// Every file with natives carries a module stub (written by qelc): its Q_ constants
// (slots of the module's reference table), the `externals` table of native functions in
// selector order (entry 0 is qelPoke, a null entry ends it), the file's own gqModule, and
// a dispatcher that calls a native by selector. The kernel calls the dispatcher with
// selector 0 right after binding the module, so that qelPoke remembers the module.
// Natives resolve their Q_ constants through the module of the current CallFrame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/machine.h"

namespace qel {

using NativeFunction = void (*)(Machine* machine);
using Dispatcher = void (*)(uint16_t selector, Machine* machine);
struct Bundle; // an opened plug-in or host bundle

// One per loaded module.
struct ModuleRecord {
    ModuleRecord* next;       // next record of the same dictionary bucket
    char* name;               // the module's name (case-insensitive identity)
    uint32_t bucket;          // its bucket index
    uint16_t slotCount;       // number of reference slots
    uint16_t mainSlot;        // slot of the module's main entity
    Value* references;        // the reference table, slotCount Values
    uint16_t libraryCount;    // number of imported modules
    uint16_t fileCount;       // number of source file names
    ModuleRecord** libraries; // the imported modules, in the order the module lists them
    char** files;             // source file names (diagnostics only)
    Dispatcher dispatcher;    // the natives dispatcher, or null
    Bundle* bundle;           // the bundle the module came from, or null
    char* path;               // path of the bundle or compiled-module file
    uint32_t openCount;       // resource opens not yet closed
};

} // namespace qel

extern "C" {
// Calls externals[selector] when selector lies inside the table of count entries
// (the null terminator excluded); otherwise raises kRuntimeFailure.
QEL_API void fqDispatch(const qel::NativeFunction* externals, size_t count, uint16_t selector,
                        qel::Machine* machine);
// Runs native `selector` of module for the frame on top of the machine: raises
// kRuntimeFailure for a module without natives, and when the native leaves the stack
// pointer or the frame changed (an unbalanced native).
QEL_API void fqCallNative(qel::Machine* machine, qel::ModuleRecord* module, uint16_t selector);

// accumulator = the slot's Value.
QEL_API void fqFetchID(qel::Machine* machine, uint16_t id);
// accumulator = the class, message or program held by the slot; a slot of another kind
// raises kRuntimeFailure.
QEL_API void fqFromType(qel::Machine* machine, uint16_t id);
QEL_API void fqFromMessage(qel::Machine* machine, uint16_t id);
QEL_API void fqFromMachine(qel::Machine* machine, uint16_t id);

// The current frame module's bundle, counting one more open.
QEL_API qel::Bundle* fqOpenResources(qel::Machine* machine);
// Counts one close; raises unless bundle is the frame module's and is open.
QEL_API void fqCloseResources(qel::Machine* machine, qel::Bundle* bundle);
// Copies the frame module's name and path into the buffers given (null skips one);
// raises kRuntimeFailure when one does not fit.
QEL_API void fqModuleInfo(qel::Machine* machine, char* name, size_t nameSize, char* path, size_t pathSize);

// The main machine while fqRunMain runs, else null.
QEL_API qel::Machine* fqMainContext();

// Pushes the callback frame for code that runs outside a native call (INTEGER 0, NONE
// self, NONE result) and makes frame current; the caller then calls its stub's qelPeek.
QEL_API void fqPushCallbackFrame(qel::Machine* machine, qel::CallFrame* frame);
// Restores the previous frame and pops the three slots.
QEL_API void fqPopCallbackFrame(qel::Machine* machine, qel::CallFrame* frame);

// Data memory for natives, with the statistics gqDataMark (current) and gqDataLimit (peak).
QEL_API extern uint64_t gqDataMark;
QEL_API extern uint64_t gqDataLimit;
QEL_API void* fqMalloc(size_t size);
QEL_API void* fqRealloc(void* block, size_t size);
QEL_API void fqFree(void* block);

// Debug hooks with no effect.
QEL_API void fqBreak(qel::Value value);
QEL_API void fqYield();
}
