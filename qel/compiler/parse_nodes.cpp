// Parse nodes and the parser record: creation, lists, strings and line nodes.

#include <cassert>
#include <cstring>
#include <unordered_map>

#include "memory/chunks_internal.h"
#include "parser_internal.h"
#include "qel/memory.h"
#include "qel/names.h"

using namespace qel;

extern "C" {
ParserRecord* gqParser = nullptr;
}

namespace {

// Where a long list ends, so that appending to it does not walk all its children. An
// entry is trusted only while the list still starts at `first` with `count` children and
// `last` still ends a chain; anything else falls back to the walk.
struct ListTail {
    uint32_t first;
    uint32_t last;
    uint16_t count;
};

// Shorter lists are walked: a walk of a few links costs less than a look-up.
constexpr uint16_t kTailCacheFrom = 8;

std::unordered_map<uint32_t, ListTail> gListTails;

// The last child of a long list: from the tail cache while it is still valid, else by
// walking. Kept out of line so that appends to short lists stay cheap.
[[gnu::noinline]] ParseNode* lastOfLongList(ParseNode* list) {
    auto found = gListTails.find(kernelOffset(list));
    if (found != gListTails.end() && found->second.first == list->payload &&
        found->second.count == list->count) {
        ParseNode* last = kernelPointer<ParseNode>(found->second.last);
        if (last->next == 0) {
#ifndef NDEBUG
            ParseNode* walked = firstChild(list);
            while (walked->next != 0)
                walked = nextSibling(walked);
            assert(walked == last && "list tail cache out of step with the list");
#endif
            return last;
        }
    }
    ParseNode* last = firstChild(list);
    while (last->next != 0)
        last = nextSibling(last);
    return last;
}

// Records where a long list now ends.
[[gnu::noinline]] void rememberTail(const ParseNode* list, const ParseNode* node) {
    gListTails[kernelOffset(list)] = ListTail{list->payload, kernelOffset(node), list->count};
}

// The last child of a list that has children.
inline ParseNode* lastChild(ParseNode* list) {
    if (list->count >= kTailCacheFrom) return lastOfLongList(list);
    ParseNode* last = firstChild(list);
    while (last->next != 0)
        last = nextSibling(last);
    return last;
}

// Nodes of a parse are carved from larger chunks: one chunk per node would cost an
// allocator search and a chunk header for every 12 bytes. The slabs are no more rooted
// than single nodes were, so the whole tree still becomes garbage with its parser.
constexpr size_t kNodesPerSlab = 256;

ParseNode* slabNext = nullptr;
ParseNode* slabEnd = nullptr;

// Forgets the slab being carved; called whenever a parser starts or ends.
void forgetSlab() {
    slabNext = nullptr;
    slabEnd = nullptr;
}

// Room for one node: from the current slab while a parser is running, else a chunk of
// its own.
ParseNode* allocateNode() {
    if (gqParser == nullptr) return static_cast<ParseNode*>(fqCreateChunk(sizeof(ParseNode)));
    if (slabNext == slabEnd) {
        slabNext = static_cast<ParseNode*>(fqCreateChunk(sizeof(ParseNode) * kNodesPerSlab));
        slabEnd = slabNext + kNodesPerSlab;
    }
    return slabNext++;
}

} // namespace

namespace qel {

ParseNode* copyNode(const ParseNode* node) {
    if ((gqParser != nullptr && gqParser->skipCount != 0) || node == nullptr) return nullptr;
    ParseNode* copy = allocateNode();
    std::memcpy(copy, node, sizeof(ParseNode));
    copy->next = 0;
    return copy;
}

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
    ParseNode* node = allocateNode();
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
    if (list->payload == 0)
        list->payload = kernelOffset(node);
    else
        lastChild(list)->next = kernelOffset(node);
    list->count += 1;
    if (list->count >= kTailCacheFrom) rememberTail(list, node);
    return list;
}

void fqRemoveNode(ParseNode* list, ParseNode* node) {
    if (list == nullptr || node == nullptr) return;
    gListTails.erase(kernelOffset(list));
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
    gListTails.clear();
    forgetSlab();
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
    gListTails.clear();
    forgetSlab();
}

} // extern "C"
