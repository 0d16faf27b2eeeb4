// KERNEL natives that are not written yet: each raises kRuntimeFailure, so a qel program
// that reaches one fails loudly instead of computing a wrong answer. Whoever writes a
// native deletes its line here in the same change (a second definition breaks the link).

#include "qel/errors.h"
#include "qel/machine.h"

// clang-format off

// KERNEL
void KernelCancel(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelConfigureQ(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelConfigureQOption(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelFetch(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelGetError(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelIsLocked(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelLoadFile(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelLoadFileBuffer(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelLoadPlugin(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelLoadScript(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelLock(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelSetError(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelSignal(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelTestQOption(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelTypeOf(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelTypeOfItem(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void KernelUnlock(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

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
void BooleanCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Boolean_NOT(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Boolean_AND(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Boolean_OR(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Boolean_XOR(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// CHARACTER
void CharacterCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsBackspace(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsBegin(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsDelete(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsDigit(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsDown(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsEnd(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsEnter(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsEscape(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsHelp(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsLeft(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsLetter(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsLower(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsPageDown(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsPageUp(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsReturn(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsRight(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsSpace(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsTab(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsUp(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsUpper(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterIsXDigit(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterLower(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterUpper(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterToInteger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void CharacterToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Character_LESS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Character_MORE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Character_LESS_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Character_MORE_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// DEBUGGER
void DebuggerBreak(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void DebuggerEnableBreak(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void DebuggerIsBreakEnabled(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void DebuggerPrint(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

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
void IntegerCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void IntegerToBoolean(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void IntegerToCharacter(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void IntegerToRational(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void IntegerToReal(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void IntegerToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_PLUS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_MINUS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_BIT_NOT(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_MULTIPLY(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_DIVIDE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_MODULO(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_ADD(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_SUBTRACT(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_LESS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_MORE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_LESS_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_MORE_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_BIT_AND(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_BIT_OR(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Integer_BIT_XOR(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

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
void MessageToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// RATIONAL
void RationalCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void RationalToInteger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void RationalToReal(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void RationalToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_PLUS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_MINUS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_MULTIPLY(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_DIVIDE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_ADD(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_SUBTRACT(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_LESS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_MORE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_LESS_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Rational_MORE_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

// REAL
void RealCompare(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void RealToInteger(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void RealToRational(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void RealToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_PLUS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_MINUS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_MULTIPLY(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_DIVIDE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_ADD(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_SUBTRACT(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_LESS(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_MORE(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_LESS_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void Real_MORE_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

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
void TypeMakeFromMessage(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void TypeMakeToMessage(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void TypeToString(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }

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
void None_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
void None_NOT_EQUAL(qel::Machine* m) { fqJump(m, qel::kRuntimeFailure); }
// clang-format on
