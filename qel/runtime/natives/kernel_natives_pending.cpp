// KERNEL natives that are not written yet: each raises kRuntimeFailure, so a qel program
// that reaches one fails loudly instead of computing a wrong answer. Whoever writes a
// native deletes its line here in the same change (a second definition breaks the link).

#include "qel/errors.h"
#include "qel/machine.h"

// clang-format off

// KERNEL

// BOOLEAN

// CHARACTER

// DEBUGGER

// FUTURE

// INTEGER

// MACHINE

// MESSAGE

// RATIONAL

// REAL

// TYPE

// NONE
// clang-format on
