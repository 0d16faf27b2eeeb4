// Internals of the class model shared between flattening and column assignment.
#pragma once

#include "qel/records.h"

namespace qel {

// Builds X's field, method and parent tables from the kernel's temporary lists and the
// columns of their messages and ancestors, assigning columns where needed.
void buildFieldTable(ClassRecord* owner);
void buildMethodTable(ClassRecord* owner);
void buildParentTable(ClassRecord* owner);

// True when ancestor is a proper ancestor of descendant (whose tables are valid).
bool isProperAncestor(const ClassRecord* ancestor, const ClassRecord* descendant);

} // namespace qel
