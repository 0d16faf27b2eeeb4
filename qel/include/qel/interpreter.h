// The interpreter: running byte-code routines and sending messages.
//
// fqDecode runs one code block as a routine on a machine. The caller has pushed the call
// slots (arguments last first, the INTEGER count, the receiver, a NONE result slot);
// after the return the same slots are there and the result is in slot 0. The interpreter
// is an accumulator machine: operations read and write the machine's accumulator, and
// sends, fields and creation go through the object model (objects.h).
#pragma once

#include <cstdint>

#include "qel/machine.h"
#include "qel/module.h"
#include "qel/records.h"

extern "C" {
// Runs code as a routine of module; objectClass and message are for information only.
QEL_API void fqDecode(qel::Machine* machine, qel::ModuleRecord* module, qel::ClassRecord* objectClass,
                      qel::MessageRecord* message, const qel::CodeBlock* code);
// Sends message to the receiver on the stack top (count and arguments below it); the
// result goes to the accumulator and the stack is as before.
QEL_API void fqCall(qel::Machine* machine, qel::MessageRecord* message);
// The same send, running the method that ancestor has for message (an inherited call).
QEL_API void fqRecall(qel::Machine* machine, qel::ClassRecord* ancestor, qel::MessageRecord* message);
// fqCall with a message named by a Q_ identifier of the current frame's module.
QEL_API void fqCallID(qel::Machine* machine, uint16_t messageId);
// fqRecall with a class and a message named by Q_ identifiers.
QEL_API void fqRecallID(qel::Machine* machine, uint16_t classId, uint16_t messageId);
}
