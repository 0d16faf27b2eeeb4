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
void FutureEvaluate(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void FutureReady(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// INTEGER

// MACHINE
void MachineGetHeapSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineGetPoolSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineGetStackSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineSetHeapSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineSetPoolSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineSetStackSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineTestHeapSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineTestPoolSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineTestStackSize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void MachineToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// MESSAGE

// RATIONAL

// REAL

// TYPE

// NONE
// clang-format on
