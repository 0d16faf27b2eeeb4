// Text across the native interface: Unicode forms, the system and script encodings, and
// the conversions between qel STRING and CHARACTER values and the host's text.
//
// A STRING holds UTF-8 bytes followed by a NUL; its length is its HeapHeader dataSize
// minus 1. A CHARACTER holds one Unicode code point. The system encoding is UTF-8; a
// script encoding is named by a classic Script Manager script code (0 Roman, 1 Japanese,
// 2 Traditional Chinese, 3 Korean, 4 Arabic, 5 Hebrew, 6 Greek, 7 Cyrillic, 21 Thai,
// 25 Simplified Chinese, 29 Central European) and converts through iconv.
//
// Decoding is forgiving and encoding is strict: invalid UTF-8 or UTF-16 decodes as
// U+FFFD without swallowing the character behind it, bytes invalid in a script encoding
// decode as U+FFFD, characters a script cannot express become "?", and a code point
// that is not a Unicode scalar value raises kRuntimeFailure. A result that does not fit
// the caller's buffer raises kRuntimeFailure; so does a bad argument (negative length or
// size, null buffer, unsupported script). A converter iconv cannot open raises iconv's
// errno.
//
// The fqFrom... functions leave a new STRING or CHARACTER in the machine's accumulator;
// the fqTo... functions read the accumulator. Every function may raise (errors.h).
#pragma once

#include <cstdint>

#include "qel/machine.h"

extern "C" {

// --- Unicode forms and encodings. Lengths and capacities in bytes; each answers the
// --- bytes written (or, for the counts, the units or bytes needed).

// Arms the check that the script converters open, made by the first script conversion;
// when they do not, it reports "-- No Unicode!" and every script conversion copies bytes
// from then on.
QEL_API void fqInitializeUnicode();
// Closes every script converter.
QEL_API void fqTerminateUnicode();
// System text (UTF-8) to UTF-8 and back: a checked copy.
QEL_API int32_t fqSystemToUTF8(qel::Machine* machine, const char* text, int32_t length, char* buffer,
                               int32_t capacity);
QEL_API int32_t fqUTF8ToSystem(qel::Machine* machine, const char* text, int32_t length, char* buffer,
                               int32_t capacity);
// Text in the encoding of script to UTF-8 and back.
QEL_API int32_t fqScriptToUTF8(qel::Machine* machine, int16_t script, const char* text, int32_t length,
                               char* buffer, int32_t capacity);
QEL_API int32_t fqUTF8ToScript(qel::Machine* machine, int16_t script, const char* text, int32_t length,
                               char* buffer, int32_t capacity);
// Opens the converters of script ahead of use; raises when it is not supported.
QEL_API void fqSwitchScript(qel::Machine* machine, int16_t script);
// UTF-16 units (length in bytes) to UTF-8; a surrogate pair gives one 4-byte sequence.
QEL_API int32_t fqUCS2ToUTF8(qel::Machine* machine, const uint16_t* units, int32_t length, char* buffer,
                             int32_t capacity);
// Code points (length in bytes) to UTF-8.
QEL_API int32_t fqUCS4ToUTF8(qel::Machine* machine, const uint32_t* codePoints, int32_t length, char* buffer,
                             int32_t capacity);
// UTF-8 to UTF-16 units (capacity in bytes); characters above U+FFFF give surrogate pairs.
QEL_API int32_t fqUTF8ToUCS2(qel::Machine* machine, const char* text, int32_t length, uint16_t* buffer,
                             int32_t capacity);
// UTF-8 to code points (capacity in bytes).
QEL_API int32_t fqUTF8ToUCS4(qel::Machine* machine, const char* text, int32_t length, uint32_t* buffer,
                             int32_t capacity);
// The UTF-16 units, or code points, the UTF-8 text decodes to.
QEL_API int32_t fqUTF8ToUCS2CharacterCount(qel::Machine* machine, const char* text, int32_t length);
QEL_API int32_t fqUTF8ToUCS4CharacterCount(qel::Machine* machine, const char* text, int32_t length);
// The UTF-8 bytes UTF-16 units, or code points, encode to (length in bytes).
QEL_API int32_t fqUCS2ToUTF8ByteCount(qel::Machine* machine, const uint16_t* units, int32_t length);
QEL_API int32_t fqUCS4ToUTF8ByteCount(qel::Machine* machine, const uint32_t* codePoints, int32_t length);

// --- Into qel: the accumulator receives a new STRING (or CHARACTER).

// Bytes copied as they are: a NUL-terminated string, a length-prefixed string, length bytes.
QEL_API void fqFromCString(qel::Machine* machine, const char* text);
QEL_API void fqFromPascalString(qel::Machine* machine, const unsigned char* text);
QEL_API void fqFromString(qel::Machine* machine, const char* data, int32_t length);
// Text in the encoding of script.
QEL_API void fqFromScriptCString(qel::Machine* machine, int16_t script, const char* text);
QEL_API void fqFromScriptPascalString(qel::Machine* machine, int16_t script, const unsigned char* text);
QEL_API void fqFromScriptString(qel::Machine* machine, int16_t script, const char* data, int32_t length);
// Text in the system encoding.
QEL_API void fqFromSystemCString(qel::Machine* machine, const char* text);
QEL_API void fqFromSystemPascalString(qel::Machine* machine, const unsigned char* text);
QEL_API void fqFromSystemString(qel::Machine* machine, const char* data, int32_t length);
// count UTF-16 units.
QEL_API void fqFromUnicodeString(qel::Machine* machine, const uint16_t* units, int32_t count);
// A CHARACTER from bytes that must make exactly one character.
QEL_API void fqFromScriptCharacter(qel::Machine* machine, int16_t script, const char* data, int32_t length);
QEL_API void fqFromSystemCharacter(qel::Machine* machine, const char* data, int32_t length);

// --- Out of qel: the accumulator must be a STRING (exactly the kernel's class); size is
// --- the caller's buffer size in bytes. Each answers the bytes written.

// The bytes and a NUL (length + 1), a length byte and the bytes (length + 1), the bytes.
QEL_API int32_t fqToCString(qel::Machine* machine, char* buffer, int32_t size);
QEL_API int32_t fqToPascalString(qel::Machine* machine, unsigned char* buffer, int32_t size);
QEL_API int32_t fqToString(qel::Machine* machine, char* buffer, int32_t size);
// The same in the encoding of script. A length-prefixed result holds at most 255 bytes.
QEL_API int32_t fqToScriptCString(qel::Machine* machine, int16_t script, char* buffer, int32_t size);
QEL_API int32_t fqToScriptPascalString(qel::Machine* machine, int16_t script, unsigned char* buffer,
                                       int32_t size);
QEL_API int32_t fqToScriptString(qel::Machine* machine, int16_t script, char* buffer, int32_t size);
// The same in the system encoding.
QEL_API int32_t fqToSystemCString(qel::Machine* machine, char* buffer, int32_t size);
QEL_API int32_t fqToSystemPascalString(qel::Machine* machine, unsigned char* buffer, int32_t size);
QEL_API int32_t fqToSystemString(qel::Machine* machine, char* buffer, int32_t size);
// UTF-16 units; capacity and the answer count units.
QEL_API int32_t fqToUnicodeString(qel::Machine* machine, uint16_t* buffer, int32_t capacity);
// The accumulator's CHARACTER in the encoding of script, or the system encoding.
QEL_API int32_t fqToScriptCharacter(qel::Machine* machine, int16_t script, char* buffer, int32_t size);
QEL_API int32_t fqToSystemCharacter(qel::Machine* machine, char* buffer, int32_t size);
// Bytes (or UTF-16 units) the accumulator's STRING needs in each form.
QEL_API int32_t fqToStringSize(qel::Machine* machine);
QEL_API int32_t fqToScriptStringSize(qel::Machine* machine, int16_t script);
QEL_API int32_t fqToSystemStringSize(qel::Machine* machine);
QEL_API int32_t fqToUnicodeStringSize(qel::Machine* machine);

// --- Direct access. While a string or vector is locked its machine's heap is not
// --- collected, so the address stays valid; every lock needs its own unlock.

// The accumulator's STRING: address of its NUL-terminated UTF-8 bytes.
QEL_API char* fqLockString(qel::Machine* machine);
QEL_API void fqUnlockString(qel::Machine* machine);
// The accumulator's VECTOR, BOOLEANS, CHARACTERS, INTEGERS, RATIONALS or REALS: address
// of its 4-byte elements. An ARRAY is refused.
QEL_API void* fqLockVector(qel::Machine* machine);
QEL_API void fqUnlockVector(qel::Machine* machine);
}
