// Layout of a compiled module (the Q401 stream).
//
// Every number is big-endian. A stream is a 9-byte header (magic "Q401", version byte,
// U2 slot count, U2 main slot) followed by ten sections in a fixed order, each a U1
// section tag, a U2 entry count and its entries; every entry starts with its own U1 tag.
// The tags are the parse-tree node kinds of the compiler, so a tag in the stream names
// what the compiler saw. Item names carry a U1 length, library and file names a U2
// length, never a NUL. A code block is written whole: its U2 total length (counting the
// two length bytes) and the byte code.
//
// Instances (the values of named objects) are split in two: the head carries what
// allocation needs (class, element count, string length), the body the contents. A
// declaration entry carries tag and head, a definition entry tag and body, so every
// object exists before any object refers to another; nested instances carry tag, head
// and body at once.
#pragma once

#include <cstdint>

namespace qel::format {

constexpr char kMagic[4] = {'Q', '4', '0', '1'};
constexpr uint8_t kVersion = 1;
constexpr uint32_t kHeaderBytes = 9;
// Header, then ten section tags with an entry count of 0.
constexpr uint32_t kEmptyModuleBytes = kHeaderBytes + 10 * 3;

// Section tags and entry tags.
enum Tag : uint8_t {
    kLibraries = 2,
    kLibrary = 3,
    kFiles = 4,
    kFile = 5,
    kReferences = 6,
    kMessages = 8,
    kMessage = 9,
    kClasses = 10,
    kClass = 11,
    kParents = 12,
    kParent = 13,
    kFields = 14,
    kField = 15,
    kMethods = 16,
    kMethod = 17,
    kObjects = 18,
    kObject = 19,
    kProgram = 20,
    kPrograms = 21,
    kVariable = 22,
    kVariables = 23,
};

// Reference kinds: the entry tag of the kind of item referred to.
enum ReferenceKind : uint8_t {
    kReferenceMessage = 9,
    kReferenceClass = 11,
    kReferenceObject = 19,
    kReferenceProgram = 20,
    kReferenceVariable = 22,
};

// Method kinds: 17 for the module's own message, 128 + n for kernel operator n.
constexpr uint8_t kOperatorBase = 128;
constexpr int kOperatorCount = 23;

// Instance tags.
enum InstanceTag : uint8_t {
    kInstanceReference = 32,
    kInstanceRecord = 33,
    kInstanceRecordFields = 34,
    kInstanceRecordField = 35,
    kInstanceArray = 36,
    kInstanceNone = 37,
    kInstanceFalse = 38,
    kInstanceTrue = 39,
    kInstanceCharacter = 40,
    kInstanceInteger = 41,
    kInstanceRational = 42,
    kInstanceReal = 43,
    kInstanceString = 44,
    kInstanceVector = 45, // 45..50: VECTOR, BOOLEANS, CHARACTERS, INTEGERS, RATIONALS, REALS
    kInstanceReals = 50,
    // 128 + n: kernel operator message n (kOperatorBase)
};

// Nested instances deeper than this are refused, so a hostile stream cannot exhaust the
// native stack through recursion.
constexpr int kInstanceDepthLimit = 200;

} // namespace qel::format
