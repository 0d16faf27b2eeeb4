// Actions of the declaration rules: the module node, imports, classes, features,
// objects, records with their anonymous classes, and properties.

#include <cstdio>

#include "grammar_actions.h"
#include "parser_internal.h"
#include "qel/memory.h"
#include "qel/names.h"

using namespace qel;

namespace {

// The text a name stands for: a symbol's name or a string constant's bytes.
const char* nameText(ParseNode* name) {
    if (name == nullptr) return "";
    if (name->kind == NodeKind::StringConstant) return nodeString(name);
    SymbolRecord* symbol = nodeSymbol(name);
    return symbol != nullptr ? symbolName(symbol) : "";
}

// An entry of kind with the children given (null children are left out).
ParseNode* makeEntry(NodeKind kind, ParseNode* first, ParseNode* second, ParseNode* third = nullptr) {
    ParseNode* entry = fqCreateNode(kind);
    fqAppendNode(entry, first);
    fqAppendNode(entry, second);
    fqAppendNode(entry, third);
    return entry;
}

} // namespace

namespace qel {

ParseNode* makeModuleNode(ParseNode* name) {
    if (skipping() || name == nullptr) return nullptr;
    referName(name);
    ParseNode* module = makeEntry(NodeKind::Module, name, nullptr);
    gqParser->moduleNode = module;
    return module;
}

void importName(ParseNode* name) {
    if (skipping() || name == nullptr) return;
    ParseNode* entry = fqCreateNode(NodeKind::LibraryEntry);
    fqSetNodeString(entry, fqCreateName(nameText(name)));
    fqAppendNode(gqParser->libraries, entry);
}

void reportMissingSource(ParseNode* name) {
    if (skipping() || name == nullptr) return;
    fqReportParserError(nullptr, "cannot find '%s.q'", nameText(name));
}

// Adds the last child of a declared entry, but never to an entry declared earlier (a
// conflict keeps the first declaration as it was).
void completeEntity(ParseNode* entry, NodeKind kind, ParseNode* child) {
    if (entry == nullptr || entry->kind != kind || entry->count != 2) return;
    fqAppendNode(entry, child);
}

void completeClass(ParseNode* entry, ParseNode* parents, ParseNode* fields, ParseNode* methods) {
    if (entry == nullptr || entry->kind != NodeKind::ClassEntry || entry->count != 2) return;
    fqAppendNode(entry, parents);
    fqAppendNode(entry, fields);
    fqAppendNode(entry, methods);
}

void appendParent(ParseNode* parents, ParseNode* name) {
    if (skipping() || name == nullptr) return;
    referName(name);
    fqAppendNode(parents, makeEntry(NodeKind::ParentEntry, name, fqMakeLine(zzline)));
}

void appendFeature(ParseNode* list, NodeKind kind, ParseNode* message, ParseNode* line, ParseNode* routine) {
    if (skipping() || message == nullptr) return;
    fqAppendNode(list, makeEntry(kind, message, line, routine));
}

void appendProperty(ParseNode* properties, ParseNode* name, ParseNode* line, ParseNode* instance) {
    if (skipping() || name == nullptr) return;
    fqAppendNode(properties, makeEntry(NodeKind::RecordField, name, line, instance));
}

// A name instance: a slot reference, and the lists a record of it would fill.
ParseNode* startRecord(RecordParts& parts, ParseNode* name) {
    if (skipping() || name == nullptr) return nullptr;
    referName(name);
    parts.name = name;
    parts.line = fqMakeLine(zzline);
    parts.parents = fqCreateNode(NodeKind::ParentList);
    parts.fields = fqCreateNode(NodeKind::FieldList);
    parts.methods = fqCreateNode(NodeKind::MethodList);
    parts.properties = fqCreateNode(NodeKind::RecordFieldList);
    return name;
}

// The record of a name instance; own features make it an instance of a new anonymous
// subclass "_<n>", renamed after its place once the parse is done.
ParseNode* finishRecord(RecordParts& parts) {
    if (skipping() || parts.name == nullptr) return nullptr;
    ParseNode* type = parts.name;
    if (parts.fields->count != 0 || parts.methods->count != 0) {
        fqAppendNode(parts.parents, makeEntry(NodeKind::ParentEntry, parts.name, parts.line));
        char text[32];
        std::snprintf(text, sizeof text, "_%ld", static_cast<long>(gqParser->anonymousCount));
        gqParser->anonymousCount += 1;
        ParseNode* anonymous = fqCreateNode(NodeKind::Name);
        anonymous->payload = kernelOffset(fqCreateSymbol(text));
        type = copyNode(anonymous);
        referName(type);
        ParseNode* entry = fqMakeClass(anonymous);
        completeClass(entry, parts.parents, parts.fields, parts.methods);
    }
    return makeEntry(NodeKind::Record, type, fqMakeLine(zzline), parts.properties);
}

} // namespace qel
