// Raising errors, handler linking and the stack checks natives make before pushing.

#include "qel/errors.h"

#include <cstdio>
#include <cstdlib>

using namespace qel;

extern "C" {

const Value gqVoid = {kTagNone, 0};
const Value gqFalse = {kTagBoolean, 0};
const Value gqTrue = {kTagBoolean, 1};

// A raise with no handler linked means the host entered qel without a handler: there is
// nowhere to resume, so the process stops with a message instead of jumping into nothing.
[[noreturn]] static void stopWithoutHandler(int32_t code) {
    std::fprintf(stderr, "qel: error %d (0x%X) raised with no error handler linked; stopping\n", code,
                 static_cast<unsigned>(code));
    std::abort();
}

void fqJump(Machine* machine, int32_t code) {
    machine->error = code;
    ErrorHandler* handler = machine->handler;
    if (handler == nullptr) stopWithoutHandler(code);
    machine->handler = handler->previous;
    handler->previous = nullptr;
    handler->context.armed = 0;
    throw RaiseSignal{handler};
}

void fqError(Machine* machine, int32_t code) {
    fqJump(machine, code);
}

void fqOverflow(Machine* machine, int32_t n) {
    if (n < 0) {
        // Compare in slots, not pointers, so a huge n cannot form an address outside the block.
        ptrdiff_t room = machine->stack - machine->stackLimit;
        if (-static_cast<int64_t>(n) > room) fqJump(machine, kRuntimeFailure);
        Value* bound = machine->stack + n;
        if (bound < machine->stackLowest) machine->stackLowest = bound;
    } else if (n > 0) {
        ptrdiff_t held = machine->stackTop - machine->stack;
        if (static_cast<int64_t>(n) > held) fqJump(machine, kRuntimeFailure);
    }
}

void fqVerify(Machine* machine, int32_t tag) {
    if (machine->accumulator.tag != tag) fqJump(machine, kRuntimeFailure);
}

Value* fqUse(Machine* machine, int32_t n) {
    if (n >= 1) {
        for (int32_t i = 0; i < n; ++i)
            *--machine->stack = gqVoid;
    } else {
        machine->stack -= n;
    }
    return machine->stack;
}

void fqLinkHandler(Machine* machine, ErrorHandler* handler) {
    handler->previous = machine->handler;
    handler->savedStack = machine->stack;
    handler->savedFrame = machine->frame;
    handler->context.armed = 1;
    machine->handler = handler;
}

void fqUnlinkHandler(Machine* machine, ErrorHandler* handler) {
    if (machine->handler != handler || handler->context.armed == 0) {
        std::fprintf(stderr, "qel: error handler unlinked out of order\n");
        std::abort();
    }
    machine->handler = handler->previous;
    handler->previous = nullptr;
    handler->context.armed = 0;
}

void fqRestoreHandler(Machine* machine, const ErrorHandler* handler) {
    machine->stack = handler->savedStack;
    machine->frame = handler->savedFrame;
}

} // extern "C"
