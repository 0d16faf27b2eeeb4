// Parse nodes and the parser record: creation, lists, strings and line nodes.

#include <cstring>

#include "chunks_internal.h"
#include "parser_internal.h"
#include "qel/memory.h"
#include "qel/names.h"

using namespace qel;

extern "C" {
ParserRecord* gqParser = nullptr;
}

namespace qel {

ParseNode* childAt(const ParseNode* node, uint32_t index) {
    ParseNode* child = firstChild(node);
    while (child != nullptr && index-- > 0)
        child = nextSibling(child);
    return child;
}

} // namespace qel

extern "C" {

ParseNode* fqCreateNode(NodeKind kind) {
    if (gqParser != nullptr && gqParser->skipCount != 0) return nullptr;
    auto* node = static_cast<ParseNode*>(fqCreateChunk(sizeof(ParseNode)));
    std::memset(node, 0, sizeof(ParseNode));
    node->kind = kind;
    return node;
}

// Appends node as the last child; a null list or node (skipping, or a part cut short by
// a syntax error) appends nothing.
ParseNode* fqAppendNode(ParseNode* list, ParseNode* node) {
    if (gqParser != nullptr && gqParser->skipCount != 0) return nullptr;
    if (list == nullptr || node == nullptr) return list;
    node->next = 0;
    if (list->payload == 0) {
        list->payload = kernelOffset(node);
    } else {
        ParseNode* last = firstChild(list);
        while (last->next != 0)
            last = nextSibling(last);
        last->next = kernelOffset(node);
    }
    list->count += 1;
    return list;
}

void fqRemoveNode(ParseNode* list, ParseNode* node) {
    if (list == nullptr || node == nullptr) return;
    uint32_t target = kernelOffset(node);
    uint32_t* link = &list->payload;
    while (*link != 0 && *link != target)
        link = &kernelPointer<ParseNode>(*link)->next;
    if (*link == 0) return;
    *link = node->next;
    node->next = 0;
    list->count -= 1;
}

ParseNode* fqSetNodeString(ParseNode* node, const char* string) {
    if (gqParser != nullptr && gqParser->skipCount != 0) return nullptr;
    if (node != nullptr) node->payload = kernelOffset(string);
    return node;
}

void fqSetNodePath(ParseNode* node, const char* path) {
    if (node == nullptr) return;
    char relative[1040];
    // A path that does not fit is a reported error (the load fails after the parse); the
    // entry keeps the part that fits so that reports can still name the file.
    if (std::strlen(path) >= sizeof relative) {
        fqReportParserError(nullptr, "too long path (%.64s...)", path);
        std::memcpy(relative, path, sizeof relative - 1);
        relative[sizeof relative - 1] = 0;
    } else {
        fqMakeRelativePath(gqChunkMachine, path, relative, sizeof relative);
    }
    fqSetNodeString(node, fqCreateName(relative));
}

ParseNode* fqMakeLine(int32_t line) {
    ParseNode* node = fqCreateNode(NodeKind::Line);
    if (node == nullptr) return nullptr;
    uint32_t file = gqParser != nullptr ? gqParser->fileIndex : 0xFFFF;
    node->payload = (file << 16) | (static_cast<uint32_t>(line) & 0xFFFF);
    return node;
}

ParserRecord* fqCreateParser() {
    auto* parser = static_cast<ParserRecord*>(fqCreateChunk(sizeof(ParserRecord)));
    std::memset(parser, 0, sizeof(ParserRecord));
    parser->bucketCount = kSymbolBuckets;
    parser->fileIndex = 0xFFFF;
    parser->line = 0xFFFF;
    gqParser = parser;
    parser->libraries = fqCreateNode(NodeKind::LibraryList);
    parser->files = fqCreateNode(NodeKind::FileList);
    parser->externals = fqCreateNode(NodeKind::ExternalList);
    parser->references = fqCreateNode(NodeKind::ReferenceList);
    parser->variables = fqCreateNode(NodeKind::VariableList);
    parser->programs = fqCreateNode(NodeKind::ProgramList);
    parser->messages = fqCreateNode(NodeKind::MessageList);
    parser->classes = fqCreateNode(NodeKind::ClassList);
    parser->objects = fqCreateNode(NodeKind::ObjectList);
    return parser;
}

void fqDeleteParser(ParserRecord* parser) {
    if (gqParser == parser) gqParser = nullptr;
}

} // extern "C"
