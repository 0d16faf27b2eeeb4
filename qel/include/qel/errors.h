// The error protocol.
//
// A raise (fqJump) stores its code in the machine, unlinks the innermost handler and
// throws a RaiseSignal aimed at that handler. Only the site that linked the handler
// catches it; that site restores the stack pointer and frame the handler saved, cleans
// up, and then re-raises (fqJump(m, m->error)) or swallows the error. Because a raise is
// a C++ exception, destructors run on the way and natives may hold RAII resources.
//
// Sites use HandlerScope, or the fqProtect helper below:
//
//   fqProtect(m, [&] { work(); }, [&](int32_t code) { release(); fqJump(m, code); });
#pragma once

#include <cstdint>
#include <utility>

#include "qel/machine.h"

extern "C" {
// Raises code on the machine; never returns.
[[noreturn]] QEL_API void fqJump(qel::Machine* machine, int32_t code);
// The same as fqJump, for every code.
[[noreturn]] QEL_API void fqError(qel::Machine* machine, int32_t code);
// Checks stack room: n < 0 needs room to push -n slots, n > 0 needs n slots to pop.
QEL_API void fqOverflow(qel::Machine* machine, int32_t n);
// Raises kRuntimeFailure unless the accumulator's tag is exactly tag.
QEL_API void fqVerify(qel::Machine* machine, int32_t tag);
// Pushes n NONE values (n >= 1) or pops -n slots (n <= 0); checks nothing.
QEL_API qel::Value* fqUse(qel::Machine* machine, int32_t n);
// Links handler as the machine's innermost, saving stack pointer and frame.
QEL_API void fqLinkHandler(qel::Machine* machine, qel::ErrorHandler* handler);
// Unlinks handler on the normal path; it must be the innermost.
QEL_API void fqUnlinkHandler(qel::Machine* machine, qel::ErrorHandler* handler);
// Restores the stack pointer and frame saved in handler (the error path).
QEL_API void fqRestoreHandler(qel::Machine* machine, const qel::ErrorHandler* handler);
}

namespace qel {

// Thrown by fqJump; caught only by the site that linked `handler`.
struct RaiseSignal {
    ErrorHandler* handler;
};

// Runs body under a handler linked on machine. On a raise aimed at that handler, the
// stack and frame are restored and recover(code) runs; recover may re-raise.
template <typename Body, typename Recover> void fqProtect(Machine* machine, Body&& body, Recover&& recover) {
    ErrorHandler handler;
    fqLinkHandler(machine, &handler);
    try {
        std::forward<Body>(body)();
    } catch (const RaiseSignal& signal) {
        if (signal.handler != &handler) throw;
        fqRestoreHandler(machine, &handler);
        std::forward<Recover>(recover)(machine->error);
        return;
    }
    fqUnlinkHandler(machine, &handler);
}

} // namespace qel
