// Internals of the class model shared between flattening and column assignment.
#pragma once

#include <unordered_set>

#include "qel/records.h"

namespace qel {

// Builds X's field, method and parent tables from the kernel's temporary lists and the
// columns of their messages and ancestors, assigning columns where needed.
void buildFieldTable(ClassRecord* owner);
void buildMethodTable(ClassRecord* owner);
void buildParentTable(ClassRecord* owner);

// True when ancestor is a proper ancestor of descendant (whose tables are valid).
bool isProperAncestor(const ClassRecord* ancestor, const ClassRecord* descendant);

// The messages of a class's own fields and methods, hashed, so that a class given
// thousands of methods is not searched list by list for each one.
struct OwnMessages {
    explicit OwnMessages(const ClassRecord* owner);
    std::unordered_set<const MessageRecord*> fields;
    std::unordered_set<const MessageRecord*> methods;
};

// fqCreateMethod with its clash checks answered from own, which it keeps up to date; own
// must have been taken from owner with no field or method added to it since but by here.
void createMethod(OwnMessages& own, ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line,
                  CodeBlock* code);

} // namespace qel
