// The records every native and the interpreter share: the heap object header, the
// interpreter context (Machine), the call frame and the error handler.
//
// A Machine lives at the start of one kernel chunk; its value stack fills the rest of
// the chunk and grows downwards from stackTop to stackLimit, one 8-byte Value a slot.
// A routine's call slots are addressed from its frame's `slots`: slot 0 is the result,
// slot 1 self, slot 2 the INTEGER argument count, slots 3.. the arguments, and negative
// slots the locals of a byte-code routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

#include "qel/value.h"

namespace qel {

struct ClassRecord;
struct ModuleRecord;
struct ProgramRecord;
struct FutureRecord;
struct VariableRecord;
struct HeapSegment;
struct CallFrame;
struct ErrorHandler;

// Error codes carried in Machine::error.
enum ErrorCode : int32_t {
    kCancel = 0,
    kOutOfMemory = 12,
    kReportedErrors = 0x20000000,
    kRuntimeFailure = 0x20000001,
};

// In front of every heap object's data.
struct HeapHeader {
    uint32_t size;            // header plus data, the data rounded up to a multiple of 8
    uint32_t dataSize;        // bytes requested for the data (a STRING: length + 1)
    uint8_t checkMark;        // mark of the value-graph check of shared variables
    uint8_t holdsValues;      // 1 when the data is a row of Values the collector scans
    uint8_t mark;             // collector mark
    uint8_t permanent;        // 1 in the kernel heap: never moved or freed by a machine
    uint32_t scan;            // scan position of the marking walk
    uint32_t link;            // back link while marking, forwarding offset while compacting
    // 8-byte aligned in 32-bit builds too: the class keeps its offset, the data its alignment.
    alignas(8) ClassRecord* objectClass; // the object's class
};

static_assert(offsetof(HeapHeader, size) == 0 && offsetof(HeapHeader, dataSize) == 4 &&
                  offsetof(HeapHeader, checkMark) == 8 && offsetof(HeapHeader, holdsValues) == 9 &&
                  offsetof(HeapHeader, mark) == 10 && offsetof(HeapHeader, permanent) == 11 &&
                  offsetof(HeapHeader, scan) == 12 && offsetof(HeapHeader, link) == 16 &&
                  offsetof(HeapHeader, objectClass) == 24,
              "heap header field order");
static_assert(sizeof(HeapHeader) % 8 == 0, "object data stays 8-byte aligned");

// The interpreter context handed to every native. (8-byte aligned in 32-bit builds too.)
struct alignas(8) Machine {
    int32_t error;                          // code of the last raise; read by handlers and fqRunMain
    CallFrame* frame;                       // the routine now running
    ErrorHandler* handler;                  // innermost linked handler
    Value accumulator;                      // result register shared by kernel, natives and byte code
    Value* stack;                           // stack pointer: address of the top slot
    Value* stackLimit;                      // lowest address the stack pointer may reach
    Value* stackLowest;                     // lowest stack pointer reached so far
    Value* stackTop;                        // stack pointer of the empty stack: end of the block
    Value scratch;                          // class of an inherited call; not a collector root
    Value programRegister;                  // value of the keyword `program`; a collector root
    HeapSegment* firstHeap;                 // first segment of the machine heap
    HeapSegment* lastHeap;                  // last segment
    uint32_t heapPeak;                      // highest heap use seen
    uint32_t heapUsed;                      // heap bytes in use
    ProgramRecord* program;                 // the program this machine runs
    Machine* nextInPool;                    // next machine of the program's worker pool
    FutureRecord* futures;                  // futures this machine made
    VariableRecord* variables;              // shared variables this machine owns
    std::thread::native_handle_type thread; // the machine's thread
    int8_t collectCount;                    // the heap is collected only while this is at least 1
    uint8_t worker;                         // 1 on worker machines
};

static_assert(offsetof(Machine, error) == 0, "error comes first");
static_assert(offsetof(Machine, frame) < offsetof(Machine, handler) &&
                  offsetof(Machine, handler) < offsetof(Machine, accumulator) &&
                  offsetof(Machine, accumulator) < offsetof(Machine, stack) &&
                  offsetof(Machine, stackTop) < offsetof(Machine, scratch) &&
                  offsetof(Machine, programRegister) < offsetof(Machine, firstHeap) &&
                  offsetof(Machine, thread) < offsetof(Machine, collectCount) &&
                  offsetof(Machine, collectCount) < offsetof(Machine, worker),
              "machine field order");
static_assert(sizeof(Machine) % 8 == 0, "the stack behind the record stays aligned");

// One per running routine, kept by whoever runs it.
struct CallFrame {
    Value* slots;         // call slot 0: the stack pointer when the routine was entered
    CallFrame* previous;  // the caller's frame
    ModuleRecord* module; // module whose reference table resolves Q_ identifiers
};

// Call slots relative to CallFrame::slots.
enum CallSlot : int {
    kSlotResult = 0,
    kSlotSelf = 1,
    kSlotCount = 2,
    kSlotFirstArgument = 3,
};

// The state a raise needs to resume at the site that linked the handler. Raises are
// C++ exceptions (errors.h) aimed at the handler's address; `armed` is set while the
// handler is linked so a site can check that it unlinks exactly once.
struct JumpContext {
    uint32_t armed;
};

// Linked into a machine by any code that must clean up or recover on an error.
struct ErrorHandler {
    JumpContext context;    // resumption state of the linking site
    ErrorHandler* previous; // the handler that was innermost before this one
    Value* savedStack;      // stack pointer when the handler was linked
    CallFrame* savedFrame;  // frame when the handler was linked
};

static_assert(offsetof(ErrorHandler, context) == 0 &&
                  offsetof(ErrorHandler, previous) < offsetof(ErrorHandler, savedStack) &&
                  offsetof(ErrorHandler, savedStack) < offsetof(ErrorHandler, savedFrame),
              "handler field order");

// Address of call slot k of a frame.
inline Value* callSlot(const CallFrame* frame, int k) {
    return frame->slots + k;
}

} // namespace qel
