// Where the failure of a main program happened, for the developer tools' failure listener
// (fqSetFailureListener).
//
// The kernel learns it on the error path only, and only while a listener is installed.
// The dispatch loop then runs in its noting form, which catches the raises of its calls
// out (natives, look-ups, allocation), hands over where its running routine stood and
// throws them on unchanged; without a listener it runs in the form that catches nothing,
// and only handler sites catch raises. Where the loop raises by itself (a stack overflow,
// a condition that is no BOOLEAN, an undo part's closing `raise`, the INTEGER fast path's
// zero divisor) it notes the instruction first. fqDecode's catcher hands over every raise
// that leaves its loop. A method or field look-up that finds nothing notes the message
// and the class. Nothing here changes which handler a raise reaches or which code it
// carries, and nothing is printed.
//
// A raise is one throw of fqJump. Its catchers see it from the innermost outwards (their
// frames at rising stack addresses), so the first one ran the routine that raised; a
// routine without line marks leaves the position to the next one out that has them, and
// the first position in another module than that one's is the send that entered it. An
// undo part that passes the error on (its closing `raise`) continues the same failure,
// which keeps the position where it began. Each thread keeps its own notes: a machine
// runs on one thread.
#pragma once

#include <cstdint>

#include "qel/errors.h"
#include "qel/module.h"
#include "qel/records.h"

namespace qel {

// True while a failure listener is installed.
bool failureSitesWanted();

// Notes a raise caught in the frame of catcher (an address in it) on its way out of a
// routine of module at block, stopped at pc (block or pc null when unknown); answers
// whether the failure still lacks its position or the send into its module.
bool noteRaiseLeaving(Machine* machine, const RaiseSignal& signal, const void* catcher,
                      const ModuleRecord* module, const uint8_t* block, const uint8_t* pc);

// Offers the failure being noted the position of pc in block, a send of an outer
// activation of the same loop; answers whether it still lacks one of its positions.
bool positionRaise(const ModuleRecord* module, const uint8_t* block, const uint8_t* pc);

// Where the dispatch loop raised by itself: its running activation (opaque here) and the
// instruction at pc of it, null for the send into its routine.
struct InlineRaise {
    Machine* machine = nullptr; // null when nothing is noted
    const ErrorHandler* target = nullptr;
    const void* activation = nullptr;
    const uint8_t* pc = nullptr;
};
// Raises code where the dispatch loop raises by itself, from the instruction at pc of its
// running activation (null pc: the send into the activation's routine), noting where
// first while a listener is installed. Only there: raises from the loop's calls out are
// noted around the calls.
[[noreturn, gnu::cold, gnu::noinline]] void raiseFrom(Machine* machine, const void* activation,
                                                      const uint8_t* pc, int32_t code);
// What noteInlineRaise noted for the raise signal (all null for another raise); either
// way the note goes.
InlineRaise takeInlineRaise(Machine* machine, const RaiseSignal& signal);

// The raise last noted was caught by an undo part: a later throw is a new raise, even
// one the C++ runtime gives the same exception object.
void forgetCaughtRaise();

// Notes, just before it raises, that the receiver of class owner has no method or field
// for message.
void noteNotUnderstood(Machine* machine, const MessageRecord* message, const ClassRecord* owner);

// Forgets every note of the calling thread (a new kernel starts).
void forgetFailureSites();

// Tells the listener, if any, that machine's main program ended with code; its position
// and look-up when the last raise noted on this thread is the one that ended the run.
// machine is null for a run that ended before its kernel started.
void reportMainFailure(Machine* machine, int32_t code);

// The line marks of a verified (possibly quickened) block before pc: the file index of
// the last file mark (-1 for none), the last line (0 for none), and the plain opcode of
// the instruction pc stands in (the last one that starts before it).
struct CodePosition {
    int32_t file = -1;
    int32_t line = 0;
    uint8_t opcode = 0;
};
CodePosition codePositionAt(const uint8_t* block, const uint8_t* pc);

} // namespace qel
