// The compiled-module reader's cursor and its per-section readers.
//
// The reader trusts nothing in the stream: every count, slot, kind, length and offset is
// checked against the bytes left and against the module being read. A mismatch reports
// "file mismatch" and raises kReportedErrors at once; resolution errors are reported at
// their entry and raised together at the end of their section.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/machine.h"
#include "qel/module.h"
#include "qel/records.h"

namespace qel {

struct ModuleReader {
    const uint8_t* position; // next byte to read
    const uint8_t* start;    // first byte of the stream
    const uint8_t* end;      // first byte after the stream
    Machine* machine;        // the writer: failures are raised on it
    uint32_t nativeCount;    // bound of native selectors in the module's code
    int depth;               // nesting of the instance being read
    // Instance tag of the head read into each slot by an object declaration, 0 elsewhere.
    std::vector<uint8_t> objectTags;
};

// Reports "file mismatch" and raises kReportedErrors.
[[noreturn]] void fqReadMismatch(ModuleReader& reader);

// Numbers and raw bytes; reading past the end is a mismatch.
uint8_t fqReadU1(ModuleReader& reader);
int8_t fqReadS1(ModuleReader& reader);
uint16_t fqReadU2(ModuleReader& reader);
int16_t fqReadS2(ModuleReader& reader);
int32_t fqReadS4(ModuleReader& reader);
void fqRead1s(ModuleReader& reader, void* destination, uint32_t n);
// n big-endian 4-byte elements into native order.
void fqRead4s(ModuleReader& reader, uint32_t* destination, uint32_t n);
// One U1 tag that must equal expected.
void fqReadTag(ModuleReader& reader, uint8_t expected);

// The whole stream into module.
void fqReadModule(ModuleReader& reader, ModuleRecord* module);

// Sections, in stream order.
void fqReadLibraries(ModuleReader& reader, ModuleRecord* module);
void fqReadFiles(ModuleReader& reader, ModuleRecord* module);
void fqReadReferences(ModuleReader& reader, ModuleRecord* module);
void fqReadVariables(ModuleReader& reader, ModuleRecord* module);
void fqReadPrograms(ModuleReader& reader, ModuleRecord* module);
void fqReadMessages(ModuleReader& reader, ModuleRecord* module);
void fqReadClassDeclarations(ModuleReader& reader, ModuleRecord* module);
void fqReadClassDefinitions(ModuleReader& reader, ModuleRecord* module);
void fqReadClassParents(ModuleReader& reader, ModuleRecord* module, ClassRecord* owner);
void fqReadClassFields(ModuleReader& reader, ModuleRecord* module, ClassRecord* owner);
void fqReadClassMethods(ModuleReader& reader, ModuleRecord* module, ClassRecord* owner);
void fqReadObjectDeclarations(ModuleReader& reader, ModuleRecord* module);
void fqReadObjectDefinitions(ModuleReader& reader, ModuleRecord* module);

// One instance of the given tag into target: with allocate the head (making the object),
// with fill the body (its contents); nested instances do both.
void fqReadInstance(ModuleReader& reader, ModuleRecord* module, uint8_t tag, Value* target, bool allocate,
                    bool fill);

// The slot's Value after checking the slot lies inside the module's table.
Value& fqReadSlot(ModuleReader& reader, ModuleRecord* module);

} // namespace qel
