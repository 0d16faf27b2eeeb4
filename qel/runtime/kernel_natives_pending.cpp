// KERNEL natives that are not written yet: each raises kRuntimeFailure, so a qel program
// that reaches one fails loudly instead of computing a wrong answer. Whoever writes a
// native deletes its line here in the same change (a second definition breaks the link).

#include "qel/errors.h"
#include "qel/machine.h"

// clang-format off

// KERNEL

// ANY
void AnyClone(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void AnyEqual(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void AnyNotEqual(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// ARRAY
void ArrayCount(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayEachDown(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayEachUp(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayFirstThat(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayGetAt(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayLastThat(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayMap(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayMerge(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayMunger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayNextThat(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayPreviousThat(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayPutAt(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayResize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayReverse(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void ArrayTake(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// BOOLEAN

// CHARACTER

// DEBUGGER

// DUMMY
void Dummy_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Dummy_NOT_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// FUTURE
void FutureEvaluate(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void FutureReady(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// GENERATOR
void GeneratorCloseFile(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoBoolean(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoCharacter(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoIdentifier(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoInteger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoNone(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoRational(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoReal(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorEchoText(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void GeneratorOpenFile(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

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

// STRING
void StringCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringCount(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringCountCharacters(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringFind(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringHash(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringMerge(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringMunger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringReplace(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringResize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringTake(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToBoolean(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToCharacter(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToCharacters(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToInteger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToMachine(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToMessage(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToNone(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToRational(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToReal(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void StringToType(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// TYPE

// VECTOR
void VectorCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorCount(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorFind(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorFindAt(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorGetAt(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorHash(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorMap(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorMerge(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorMunger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorPutAt(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorReplace(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorResize(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorReverse(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void VectorTake(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// CHARACTERS
void CharactersToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// NONE
// clang-format on
