// Internals of the class model shared between flattening and column assignment.
#pragma once

#include <cstddef>
#include <vector>

#include "qel/records.h"

namespace qel {

// Builds X's field, method and parent tables from the kernel's temporary lists and the
// columns of their messages and ancestors, assigning columns where needed.
void buildFieldTable(ClassRecord* owner);
void buildMethodTable(ClassRecord* owner);
void buildParentTable(ClassRecord* owner);

// True when ancestor is a proper ancestor of descendant (whose tables are valid).
bool isProperAncestor(const ClassRecord* ancestor, const ClassRecord* descendant);

// A set of records by address in one array (open addressing, linear probing, at most
// half full): a class's members are checked once per member added, and a node-based set
// would allocate once per member.
class RecordSet {
  public:
    bool contains(const void* record) const;
    // Adds record; false when it was there already.
    bool insert(const void* record);
    // Makes room for count records in all, so that adding them does not rehash.
    void reserve(size_t count);

  private:
    size_t slotOf(const void* record) const;
    void rehash(size_t slots);
    std::vector<const void*> slots_; // null when free; size a power of two or zero
    size_t count_ = 0;
};

// The messages of a class's own fields and methods, hashed, so that a class given
// thousands of methods is not searched list by list for each one.
struct OwnMessages {
    // Room is made for the class's methods and newMethods more.
    explicit OwnMessages(const ClassRecord* owner, size_t newMethods = 0);
    RecordSet fields;
    RecordSet methods;
};

// fqCreateMethod with its clash checks answered from own, which it keeps up to date; own
// must have been taken from owner with no field or method added to it since but by here.
void createMethod(OwnMessages& own, ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line,
                  CodeBlock* code);

} // namespace qel
