// The routines a parse compiled, for the passes that look at every one of them.
#pragma once

#include <cstdint>

#include "qel/address_space.h"
#include "qel/parser.h"

namespace qel {

// Calls visit with the code block of every program and method routine of parser that was
// compiled.
template <typename Visit> void forEachCompiledRoutine(const ParserRecord* parser, Visit visit) {
    auto routine = [&](const ParseNode* node) {
        if (node != nullptr && node->kind == NodeKind::CompiledRoutine)
            visit(kernelPointer<uint8_t>(node->payload));
    };
    for (ParseNode* entry = firstChild(parser->programs); entry != nullptr; entry = nextSibling(entry))
        routine(childAt(entry, 2));
    for (ParseNode* entry = firstChild(parser->classes); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* methods = childAt(entry, 4);
        for (ParseNode* method = methods != nullptr ? firstChild(methods) : nullptr; method != nullptr;
             method = nextSibling(method))
            routine(childAt(method, 2));
    }
}

} // namespace qel
