// Parse-time symbols: the case-insensitive symbol table, the five declarations of
// module entities, and the step that turns a used name into a reference.

#include <cstring>

#include "grammar_actions.h"
#include "parser_internal.h"
#include "qel/memory.h"
#include "qel/names.h"

using namespace qel;

namespace {

// The root list that holds entries of a declared kind.
ParseNode* rootListFor(NodeKind kind) {
    switch (kind) {
    case NodeKind::ClassEntry:
        return gqParser->classes;
    case NodeKind::MessageEntry:
        return gqParser->messages;
    case NodeKind::ObjectEntry:
        return gqParser->objects;
    case NodeKind::ProgramEntry:
        return gqParser->programs;
    default:
        return gqParser->variables;
    }
}

// The conflict text for an existing entity of kind `existing` declared again as `wanted`,
// or null when the declaration is allowed (a message declared again).
const char* conflictText(NodeKind existing, NodeKind wanted) {
    bool same = existing == wanted;
    switch (existing) {
    case NodeKind::VariableEntry:
        return same ? "%s is already a variable" : "%s is a variable";
    case NodeKind::ProgramEntry:
        return same ? "%s is already a program" : "%s is a program";
    case NodeKind::MessageEntry:
        return same ? nullptr : "%s is a message";
    case NodeKind::ClassEntry:
        return same ? "%s is already a class" : "%s is a class";
    case NodeKind::ObjectEntry:
        return same ? "%s is already an object" : "%s is an object";
    default:
        return "%s is already declared";
    }
}

// Declares name as an entity of kind; answers the symbol's entity (new, converted from a
// reference, or the existing one after a conflict report).
ParseNode* declare(ParseNode* name, NodeKind kind) {
    if (skipping() || name == nullptr) return nullptr;
    SymbolRecord* symbol = nodeSymbol(name);
    if (symbol == nullptr) return nullptr;
    ParseNode* entity = symbolEntity(symbol);
    bool message = kind == NodeKind::MessageEntry;
    if (entity == nullptr) {
        entity = fqCreateNode(kind);
        entity->level = gqParser->level;
        fqAppendNode(entity, message ? copyNode(name) : name);
        fqAppendNode(entity, fqMakeLine(zzline));
        fqAppendNode(rootListFor(kind), entity);
        symbol->entity = kernelOffset(entity);
        return entity;
    }
    if (entity->kind == NodeKind::ReferenceEntry) {
        fqRemoveNode(gqParser->references, entity);
        entity->kind = kind;
        entity->level = gqParser->level;
        fqAppendNode(rootListFor(kind), entity);
        ParseNode* line = childAt(entity, 1);
        if (line != nullptr) {
            uint32_t keptLine = message ? (line->payload & 0xFFFF) : (static_cast<uint32_t>(zzline) & 0xFFFF);
            line->payload = (static_cast<uint32_t>(gqParser->fileIndex) << 16) | keptLine;
        }
        return entity;
    }
    if (const char* text = conflictText(entity->kind, kind))
        fqReportParserError(nullptr, text, symbolName(symbol));
    return entity;
}

// A hash of the name's text as fqCompareName sees it (ASCII letters folded to lower
// case), and its length, in one pass. FNV-1a, because a shift-and-add hash gives many
// short names the same value (m12 and m20), each of which then costs a full compare.
uint32_t symbolHash(const char* text, size_t& length) {
    uint32_t hash = 2166136261u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    for (; bytes[i] != 0; ++i) {
        unsigned char c = bytes[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        hash = (hash ^ c) * 16777619u;
    }
    length = i;
    return hash;
}

} // namespace

namespace qel {

void referName(ParseNode* name) {
    if (skipping() || name == nullptr) return;
    SymbolRecord* symbol = nodeSymbol(name);
    if (symbol != nullptr && symbol->entity == 0) {
        ParseNode* entry = fqCreateNode(NodeKind::ReferenceEntry);
        fqAppendNode(entry, copyNode(name));
        fqAppendNode(entry, fqMakeLine(zzline));
        symbol->entity = kernelOffset(entry);
        fqAppendNode(gqParser->references, entry);
    }
    name->kind = NodeKind::SlotReference;
}

// module!name: one symbol entered as "name!module", its qualifier at the module part.
ParseNode* qualifyName(ParseNode* module, ParseNode* name) {
    if (skipping() || module == nullptr || name == nullptr) return module;
    const char* moduleText = symbolName(nodeSymbol(module));
    const char* nameText = symbolName(nodeSymbol(name));
    size_t nameLength = std::strlen(nameText);
    size_t total = nameLength + 1 + std::strlen(moduleText) + 1;
    auto* text = static_cast<char*>(fqCreateChunk(total));
    std::memcpy(text, nameText, nameLength);
    text[nameLength] = '!';
    std::memcpy(text + nameLength + 1, moduleText, total - nameLength - 1);
    SymbolRecord* symbol = fqCreateSymbol(text);
    fqDeleteChunk(text);
    symbol->qualifier = symbol->name + static_cast<uint32_t>(nameLength) + 1;
    module->payload = kernelOffset(symbol);
    return module;
}

// An identifier in an expression: an argument or local of the routine being parsed is a
// slot read; any other name is a global read (made a reference on first use).
ParseNode* resolveName(ParseNode* name) {
    if (skipping() || name == nullptr) return nullptr;
    SymbolRecord* symbol = nodeSymbol(name);
    if (symbol->slot != 0 && symbol->qualifier == 0) {
        name->kind = NodeKind::SlotRead;
        name->payload = static_cast<uint32_t>(symbol->slot);
        return name;
    }
    referName(name);
    name->kind = NodeKind::GlobalRead;
    return name;
}

} // namespace qel

extern "C" {

SymbolRecord* fqCreateSymbol(const char* text) {
    if (skipping()) return nullptr;
    size_t length = 0;
    uint32_t hash = symbolHash(text, length);
    if (length > 255) fqReportParserError(nullptr, "too long identifier (%s)", text);
    uint32_t* head = &gqParser->buckets[hash % kSymbolBuckets];
    for (auto* symbol = kernelPointer<SymbolRecord>(*head); symbol != nullptr;
         symbol = kernelPointer<SymbolRecord>(symbol->next)) {
        if (symbol->hash == hash && fqCompareName(symbolName(symbol), text) == 0) return symbol;
    }
    auto* symbol = static_cast<SymbolRecord*>(fqCreateChunk(sizeof(SymbolRecord)));
    std::memset(symbol, 0, sizeof(SymbolRecord));
    symbol->name = kernelOffset(fqCreateName(text));
    symbol->hash = hash;
    symbol->next = *head;
    *head = kernelOffset(symbol);
    return symbol;
}

ParseNode* fqMakeClass(ParseNode* name) {
    return declare(name, NodeKind::ClassEntry);
}
ParseNode* fqMakeObject(ParseNode* name) {
    return declare(name, NodeKind::ObjectEntry);
}
ParseNode* fqMakeProgram(ParseNode* name) {
    return declare(name, NodeKind::ProgramEntry);
}
ParseNode* fqMakeVariable(ParseNode* name) {
    return declare(name, NodeKind::VariableEntry);
}
ParseNode* fqMakeMessage(ParseNode* name) {
    if (skipping() || name == nullptr) return nullptr;
    declare(name, NodeKind::MessageEntry);
    name->kind = NodeKind::SlotReference;
    return name;
}

} // extern "C"
