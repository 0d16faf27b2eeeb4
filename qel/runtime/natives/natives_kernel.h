// Natives of the KERNEL object, the DEBUGGER object and the value classes NONE,
// BOOLEAN, CHARACTER, INTEGER, RATIONAL, REAL, TYPE and MESSAGE. Each takes the calling
// machine; self is call slot 1, the arguments slots 3 and up, the answer goes to slot 0.
// They carry the names of the KERNEL module's natives table, outside any namespace, as
// the generated stub expects.
#pragma once

#include <cstdint>

#include "qel/export.h"
#include "qel/handles.h"
#include "qel/machine.h"

namespace qel {

// Tests watch the loaders' progress texts ("'%s' is already loaded") through this.
using LoaderProgressObserver = void (*)(void* context, const char* text);
// The observer runs inside the load that reports, and in one of its two calls the writer side of
// the kernel lock is already held. The text sits in a local buffer of the reporting call, so an
// observer that wants to keep it must copy it. A second call replaces both observer and context; a
// null observer ends the watching.
void setLoaderProgressObserver(LoaderProgressObserver observer, void* context);

} // namespace qel

// KERNEL
void KernelCancel(qel::Machine* machine);
// Arguments 1 to 4 are the BOOLEAN flags, arguments 5 and up the option names. The new list
// replaces the old one, so a call with four arguments empties it. "AB" and "C" take 3 + 2 bytes
// plus 1 for the final empty name, 6 in all. An empty name raises.
void KernelConfigureQ(qel::Machine* machine);
// Adds to the list in place; a name that fqCompareName already finds there changes nothing and
// uses no room.
void KernelConfigureQOption(qel::Machine* machine);
// The text is split at its first '!', so "a!b!c" looks for "b!c" in module "a". For a plain name,
// one variable at level 3 wins over two classes at level 2; with the variable at level 2 too, the
// answer is NONE.
void KernelFetch(qel::Machine* machine);
void KernelGetError(qel::Machine* machine);
// True for a hold by whichever machine, the caller included. The mutex is released before the
// answer is written, so the answer may already be out of date when qel code reads it.
void KernelIsLocked(qel::Machine* machine);
// Unlike LoadScript, this does not look for a loaded module first, so each call compiles the
// document again.
void KernelLoadFile(qel::Machine* machine);
// The size may be smaller than the registered buffer: 10 of 40 bytes compiles just the first 10.
// The path still names the module.
void KernelLoadFileBuffer(qel::Machine* machine);
// Loaded modules are found by the name part of the path alone, so "b/x" after "a/x" answers the
// main value of the module already loaded.
void KernelLoadPlugin(qel::Machine* machine);
// While a module of that name stays loaded, a changed source file is not read again.
void KernelLoadScript(qel::Machine* machine);
// Holds nest: after two Locks the first Unlock lowers the depth from 2 to 1, and just the second
// takes the chunk mutex back and frees the writer side.
void KernelLock(qel::Machine* machine);
// Stores the code without raising it; KernelSignal is the one that jumps.
void KernelSetError(qel::Machine* machine);
void KernelSignal(qel::Machine* machine);
void KernelTestQOption(qel::Machine* machine);
void KernelTypeOf(qel::Machine* machine);
// The element kind indexes the table of basic classes, so it is checked to lie between 1 and
// kTagReal first.
void KernelTypeOfItem(qel::Machine* machine);
void KernelUnlock(qel::Machine* machine);

// DEBUGGER
void DebuggerBreak(qel::Machine* machine);
void DebuggerEnableBreak(qel::Machine* machine);
void DebuggerIsBreakEnabled(qel::Machine* machine);
void DebuggerPrint(qel::Machine* machine);

// NONE and BOOLEAN
void None_EQUAL(qel::Machine* machine);
void None_NOT_EQUAL(qel::Machine* machine);
void BooleanCompare(qel::Machine* machine);
void Boolean_NOT(qel::Machine* machine);
void Boolean_AND(qel::Machine* machine);
void Boolean_OR(qel::Machine* machine);
void Boolean_XOR(qel::Machine* machine);

// CHARACTER
void CharacterCompare(qel::Machine* machine);
void CharacterIsBackspace(qel::Machine* machine);
void CharacterIsBegin(qel::Machine* machine);
void CharacterIsDelete(qel::Machine* machine);
void CharacterIsDigit(qel::Machine* machine);
void CharacterIsDown(qel::Machine* machine);
void CharacterIsEnd(qel::Machine* machine);
void CharacterIsEnter(qel::Machine* machine);
void CharacterIsEscape(qel::Machine* machine);
void CharacterIsHelp(qel::Machine* machine);
void CharacterIsLeft(qel::Machine* machine);
void CharacterIsLetter(qel::Machine* machine);
void CharacterIsLower(qel::Machine* machine);
void CharacterIsPageDown(qel::Machine* machine);
void CharacterIsPageUp(qel::Machine* machine);
void CharacterIsReturn(qel::Machine* machine);
void CharacterIsRight(qel::Machine* machine);
void CharacterIsSpace(qel::Machine* machine);
void CharacterIsTab(qel::Machine* machine);
void CharacterIsUp(qel::Machine* machine);
void CharacterIsUpper(qel::Machine* machine);
void CharacterIsXDigit(qel::Machine* machine);
void CharacterLower(qel::Machine* machine);
void CharacterUpper(qel::Machine* machine);
void CharacterToInteger(qel::Machine* machine);
void CharacterToString(qel::Machine* machine);
void Character_LESS(qel::Machine* machine);
void Character_MORE(qel::Machine* machine);
void Character_LESS_EQUAL(qel::Machine* machine);
void Character_MORE_EQUAL(qel::Machine* machine);

// INTEGER
void IntegerCompare(qel::Machine* machine);
void IntegerToBoolean(qel::Machine* machine);
void IntegerToCharacter(qel::Machine* machine);
void IntegerToRational(qel::Machine* machine);
void IntegerToReal(qel::Machine* machine);
void IntegerToString(qel::Machine* machine);
void Integer_PLUS(qel::Machine* machine);
void Integer_MINUS(qel::Machine* machine);
void Integer_BIT_NOT(qel::Machine* machine);
void Integer_MULTIPLY(qel::Machine* machine);
void Integer_DIVIDE(qel::Machine* machine);
void Integer_MODULO(qel::Machine* machine);
void Integer_ADD(qel::Machine* machine);
void Integer_SUBTRACT(qel::Machine* machine);
void Integer_LESS(qel::Machine* machine);
void Integer_MORE(qel::Machine* machine);
void Integer_LESS_EQUAL(qel::Machine* machine);
void Integer_MORE_EQUAL(qel::Machine* machine);
void Integer_BIT_AND(qel::Machine* machine);
void Integer_BIT_OR(qel::Machine* machine);
void Integer_BIT_XOR(qel::Machine* machine);

// RATIONAL
void RationalCompare(qel::Machine* machine);
void RationalToInteger(qel::Machine* machine);
void RationalToReal(qel::Machine* machine);
void RationalToString(qel::Machine* machine);
void Rational_PLUS(qel::Machine* machine);
void Rational_MINUS(qel::Machine* machine);
void Rational_MULTIPLY(qel::Machine* machine);
void Rational_DIVIDE(qel::Machine* machine);
void Rational_ADD(qel::Machine* machine);
void Rational_SUBTRACT(qel::Machine* machine);
void Rational_LESS(qel::Machine* machine);
void Rational_MORE(qel::Machine* machine);
void Rational_LESS_EQUAL(qel::Machine* machine);
void Rational_MORE_EQUAL(qel::Machine* machine);

// REAL
void RealCompare(qel::Machine* machine);
void RealToInteger(qel::Machine* machine);
void RealToRational(qel::Machine* machine);
void RealToString(qel::Machine* machine);
void Real_PLUS(qel::Machine* machine);
void Real_MINUS(qel::Machine* machine);
void Real_MULTIPLY(qel::Machine* machine);
void Real_DIVIDE(qel::Machine* machine);
void Real_ADD(qel::Machine* machine);
void Real_SUBTRACT(qel::Machine* machine);
void Real_LESS(qel::Machine* machine);
void Real_MORE(qel::Machine* machine);
void Real_LESS_EQUAL(qel::Machine* machine);
void Real_MORE_EQUAL(qel::Machine* machine);

// TYPE and MESSAGE
void TypeMakeFromMessage(qel::Machine* machine);
void TypeMakeToMessage(qel::Machine* machine);
void TypeToString(qel::Machine* machine);
void MessageToString(qel::Machine* machine);

extern "C" {
// BOOLEAN answer: self (a MESSAGE) is a field or a method of the argument (a TYPE).
QEL_API void MessageSupplyingClass(qel::Machine* machine);
}
