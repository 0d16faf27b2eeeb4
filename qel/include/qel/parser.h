// The front end of the qel compiler: parse nodes, parse-time symbols, the parser record
// and the entry that turns one qel source into a parse tree.
//
// A parse tree is made of 12-byte nodes in kernel chunk memory. Every link inside a node
// (its next sibling, its first child, a string or a symbol it carries) is a 32-bit kernel
// offset, so a node is the same three words on every machine and a copy of a node is a
// plain 12-byte copy. Nodes are never freed one by one: when the parser is deleted the
// whole tree becomes garbage of the kernel collector.
//
// Symbols are 24-byte records hashed without regard to case into 1993 buckets; each one
// names the entity entry (or reference entry) that declares the name in the module being
// parsed, and, while a routine is parsed, the call-frame slot of an argument or local.
//
// The lexer and the parser are generated from compiler/qel.g by antlr and dlg (PCCTS
// 1.33); their state is global, so one source is parsed at a time (callers serialise
// loads under the kernel writer lock).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/address_space.h"
#include "qel/module.h"

namespace qel {

// Node kinds. The kinds of lists, entries, instances and operator messages are the tags
// of the compiled-module format.
enum class NodeKind : uint8_t {
    Module = 1,
    LibraryList = 2,
    LibraryEntry = 3,
    FileList = 4,
    FileEntry = 5,
    ReferenceList = 6,
    ReferenceEntry = 7,
    MessageList = 8,
    MessageEntry = 9,
    ClassList = 10,
    ClassEntry = 11,
    ParentList = 12,
    ParentEntry = 13,
    FieldList = 14,
    FieldEntry = 15,
    MethodList = 16,
    MethodEntry = 17,
    ObjectList = 18,
    ObjectEntry = 19,
    ProgramEntry = 20,
    ProgramList = 21,
    VariableEntry = 22,
    VariableList = 23,
    SlotReference = 32,
    Record = 33,
    RecordFieldList = 34,
    RecordField = 35,
    Array = 36,
    NoneConstant = 37,
    FalseConstant = 38,
    TrueConstant = 39,
    CharacterConstant = 40,
    IntegerConstant = 41,
    RationalConstant = 42,
    RealConstant = 43,
    StringConstant = 44,
    EmptyVector = 45,
    Booleans = 46,
    Characters = 47,
    Integers = 48,
    Rationals = 49,
    Reals = 50,
    Routine = 64,
    Check = 65,
    ArgumentList = 66,
    OpenArgumentList = 67,
    LocalList = 68,
    ExternalList = 69,
    ExternalCall = 70,
    InstructionBlock = 80,
    SlotStore = 81,
    ProgramStore = 82,
    Condition = 83,
    Branch = 84,
    Evaluate = 85,
    FieldStore = 86,
    Redo = 87,
    LoopUntil = 88,
    LoopWhile = 89,
    UntilLoop = 90,
    WhileLoop = 91,
    SlotRead = 96,
    Program = 97,
    Argument = 98,
    Send = 99,
    ConformTest = 100,
    Count = 101,
    Create = 102,
    ArrayLiteral = 103,
    GlobalRead = 104,
    FieldRead = 105,
    InheritedCall = 106,
    Self = 107,
    Share = 108,
    GlobalStore = 109,
    SupplyTest = 110,
    ProgramRun = 111,
    ParameterList = 112,
    ForwardingParameterList = 113,
    Line = 114,
    Name = 115,
    FirstOperator = 128, // 128 + n: kernel operator message n (0 to 22)
    LastOperator = 150,
    CompiledRoutine = 176,
};

// One parse node; links are kernel offsets (see above).
struct ParseNode {
    uint32_t next;    // next sibling, or 0
    NodeKind kind;    // what the node stands for
    uint8_t level;    // file and entity entries: the level of the source they come from
    uint16_t count;   // number of children (a STRING constant: its size modulo 65536)
    uint32_t payload; // the first child, or a leaf value (string, symbol, number, line)
};
static_assert(sizeof(ParseNode) == 12, "a node is three 32-bit words");

// One name of the source, shared by every use of the name (case-insensitive).
struct SymbolRecord {
    uint32_t entity;    // entity or reference entry of this module, or 0
    int32_t slot;       // module slot after parsing; argument or local slot inside a routine
    uint32_t name;      // the text as first written (kernel string)
    uint32_t hash;      // case-insensitive hash of the text (the parser's own)
    uint32_t qualifier; // module!name: where the module part starts inside `name`, else 0
    uint32_t next;      // next symbol of the same bucket
};
static_assert(sizeof(SymbolRecord) == 24, "a symbol is six 32-bit words");

constexpr uint32_t kSymbolBuckets = 1993;

// The state of one load's parse; made by fqCreateParser, current in gqParser.
struct ParserRecord {
    uint32_t bucketCount;             // always kSymbolBuckets
    uint32_t buckets[kSymbolBuckets]; // heads of the symbol chains (kernel offsets)
    uint32_t anonymousCount;          // number given to the next anonymous class
    uint32_t slotCount;               // module slots, set by fqIndexRoots
    ParseNode* moduleNode;            // root of the tree, stored by the start rule
    ParseNode* libraries;             // the nine root lists, in their fixed order
    ParseNode* files;
    ParseNode* externals;
    ParseNode* references;
    ParseNode* variables;
    ParseNode* programs;
    ParseNode* messages;
    ParseNode* classes;
    ParseNode* objects;
    uint16_t fileIndex; // index of the file being parsed (65535: none yet)
    uint16_t line;      // line of the last anchored report position
    uint8_t level;      // level given to every entity declared now
    uint8_t skipCount;  // depth of skipped option blocks
};

// A source held in memory: next byte, first byte, one past the last byte.
struct AntlrBuffer {
    const uint8_t* next;
    const uint8_t* first;
    const uint8_t* end;
};

// A test's stand-in for the kernel's settings that the parser reads: the debug flag, the
// NUL-separated option names (ended by an empty name) and the level of newly read files.
struct ParserSettings {
    bool debug = false;
    const char* options = nullptr;
    uint8_t level = 0;
};

// Node accessors: every link goes through kernelPointer.
inline ParseNode* nextSibling(const ParseNode* node) {
    return kernelPointer<ParseNode>(node->next);
}
inline ParseNode* firstChild(const ParseNode* node) {
    return kernelPointer<ParseNode>(node->payload);
}
inline SymbolRecord* nodeSymbol(const ParseNode* node) {
    return kernelPointer<SymbolRecord>(node->payload);
}
inline char* nodeString(const ParseNode* node) {
    return kernelPointer<char>(node->payload);
}
inline char* symbolName(const SymbolRecord* symbol) {
    return kernelPointer<char>(symbol->name);
}
inline ParseNode* symbolEntity(const SymbolRecord* symbol) {
    return kernelPointer<ParseNode>(symbol->entity);
}
// The n-th child (0-based), or null.
ParseNode* childAt(const ParseNode* node, uint32_t index);

} // namespace qel

extern "C" {
// The current parser, or null.
QEL_API extern qel::ParserRecord* gqParser;
// The memory source of the parse in progress, or null.
QEL_API extern qel::AntlrBuffer* gqANTLRBuffer;
// Bytes of the STRING literal last scanned, its terminating NUL included.
QEL_API extern int32_t gqStringSize;

// Tests only: settings (null: none) used instead of the kernel record's debug flag,
// options and export level.
QEL_API void fqSetParserSettings(const qel::ParserSettings* settings);

// The name of the module a script at path makes: the path's name part, without its
// folder and extension, as a kernel name. A path with no name part (empty, or ending in
// "/") is reported and fails through fqTestKernelError; a path longer than a path buffer
// raises kRuntimeFailure on machine.
QEL_API char* fqScriptModuleName(qel::Machine* machine, const char* path);

QEL_API qel::ParserRecord* fqCreateParser();
QEL_API void fqDeleteParser(qel::ParserRecord* parser);
// Parses the file at path (buffer null) or the bytes of buffer into parser's tree. The
// kernel's debug flag, option names and export level decide option blocks and levels.
// Raises kReportedErrors through fqTestKernelError when errors were reported.
QEL_API void fqParseModule(qel::ModuleRecord* module, qel::ParserRecord* parser, const char* path,
                           qel::AntlrBuffer* buffer);
// Parses the file at path, a further source of units (classes, programs, objects and
// their option blocks, no module header), into the tree fqParseModule began, then numbers
// the slots again. Reports name that file and its lines. Raises kReportedErrors like
// fqParseModule.
QEL_API void fqParseUnits(qel::ParserRecord* parser, const char* path);
// The next byte of gqANTLRBuffer, or EOF at its end.
QEL_API int fqANTLRCallback();

QEL_API qel::ParseNode* fqCreateNode(qel::NodeKind kind);
QEL_API qel::ParseNode* fqAppendNode(qel::ParseNode* list, qel::ParseNode* node);
QEL_API void fqRemoveNode(qel::ParseNode* list, qel::ParseNode* node);
QEL_API qel::ParseNode* fqSetNodeString(qel::ParseNode* node, const char* string);
QEL_API void fqSetNodePath(qel::ParseNode* node, const char* path);
QEL_API qel::ParseNode* fqMakeLine(int32_t line);

QEL_API qel::SymbolRecord* fqCreateSymbol(const char* text);
QEL_API qel::ParseNode* fqMakeClass(qel::ParseNode* name);
QEL_API qel::ParseNode* fqMakeMessage(qel::ParseNode* name);
QEL_API qel::ParseNode* fqMakeObject(qel::ParseNode* name);
QEL_API qel::ParseNode* fqMakeProgram(qel::ParseNode* name);
QEL_API qel::ParseNode* fqMakeVariable(qel::ParseNode* name);

QEL_API void fqStartOption(qel::ParseNode* option);
QEL_API void fqIndexRoots();

QEL_API void fqReportParserError(qel::ParseNode* line, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
QEL_API void fqReportParserWarning(qel::ParseNode* line, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
QEL_API void fqReportParserAnchor(qel::ParseNode* line);
}
