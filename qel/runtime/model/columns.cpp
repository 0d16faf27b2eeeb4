// Global columns and the dispatch tables of a flattened class.
//
// A message keeps one field column and one method column for the whole kernel, an
// ancestor one parent column; every class that uses them keeps them at the same index of
// its tables. Taking the entries off flattening's temporary list, a table places each at
// its column when that is free; a message without a column gets the lowest column free in
// this class (the specific rule); a message whose column this class already uses for
// another one moves, in every class that holds it, to the lowest column free in all of
// them (the generic rule), so older classes keep finding it. Columns are never released.

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/class_model_internal.h"
#include "model/kernel_record_internal.h"
#include "qel/memory.h"

using namespace qel;

namespace {

// Replaces a table by one of count entries: the old entries first, then free ones.
template <typename Entry> Entry* grownTable(Entry* table, int oldCount, int count, Entry freeEntry) {
    auto* grown = static_cast<Entry*>(fqCreateChunk(sizeof(Entry) * count));
    for (int i = 0; i < count; ++i)
        grown[i] = i < oldCount ? table[i] : freeEntry;
    fqDeleteChunk(table);
    return grown;
}

// Fields: keyed by message, the table maps a column to an instance slot.
struct FieldTable {
    using Key = MessageRecord;
    static constexpr const char* kind = "field";
    static int16_t& column(Key* message) { return message->fieldColumn; }
    static int16_t& top(ClassRecord* owner) { return owner->topFieldColumn; }
    static bool used(const ClassRecord* owner, int column) {
        return owner->fieldMap[column] != kFreeFieldSlot;
    }
    static bool holds(const ClassRecord* owner, int column, const Key* message) {
        if (column > owner->topFieldColumn) return false;
        uint16_t slot = owner->fieldMap[column];
        return slot != kFreeFieldSlot && slot < owner->fieldSlots &&
               owner->slotTable[slot]->message == message;
    }
    static void grow(ClassRecord* owner, int count) {
        owner->fieldMap = grownTable(owner->fieldMap, owner->topFieldColumn + 1, count, kFreeFieldSlot);
    }
    static void place(ClassRecord* owner, int column, Key* message) {
        owner->fieldMap[column] = message->temporaryField->slot;
    }
    static void move(ClassRecord* owner, int from, int to) {
        owner->fieldMap[to] = owner->fieldMap[from];
        owner->fieldMap[from] = kFreeFieldSlot;
    }
    static Key* next(Key* message) { return message->temporaryLink; }
    static Key* list() { return gqKernel->flattenFields; }
    static void clear(Key* message) {
        message->temporaryField = nullptr;
        message->temporaryLink = nullptr;
    }
};

// Methods: keyed by message, the table holds the method entry answered.
struct MethodTable {
    using Key = MessageRecord;
    static constexpr const char* kind = "method";
    static int16_t& column(Key* message) { return message->methodColumn; }
    static int16_t& top(ClassRecord* owner) { return owner->topMethodColumn; }
    static bool used(const ClassRecord* owner, int column) { return owner->methodTable[column] != nullptr; }
    static bool holds(const ClassRecord* owner, int column, const Key* message) {
        return column <= owner->topMethodColumn && owner->methodTable[column] != nullptr &&
               owner->methodTable[column]->message == message;
    }
    static void grow(ClassRecord* owner, int count) {
        owner->methodTable =
            grownTable<MethodEntry*>(owner->methodTable, owner->topMethodColumn + 1, count, nullptr);
    }
    static void place(ClassRecord* owner, int column, Key* message) {
        owner->methodTable[column] = message->temporaryMethod;
    }
    static void move(ClassRecord* owner, int from, int to) {
        owner->methodTable[to] = owner->methodTable[from];
        owner->methodTable[from] = nullptr;
    }
    static Key* next(Key* message) { return message->temporaryLink; }
    static Key* list() { return gqKernel->flattenMethods; }
    static void clear(Key* message) {
        message->temporaryMethod = nullptr;
        message->temporaryLink = nullptr;
    }
};

// Parents: keyed by ancestor class, the table holds an entry naming the ancestor.
struct ParentTable {
    using Key = ClassRecord;
    static constexpr const char* kind = "parent";
    static int16_t& column(Key* ancestor) { return ancestor->ownParentColumn; }
    static int16_t& top(ClassRecord* owner) { return owner->topParentColumn; }
    static bool used(const ClassRecord* owner, int column) { return owner->parentTable[column] != nullptr; }
    static bool holds(const ClassRecord* owner, int column, const Key* ancestor) {
        return column <= owner->topParentColumn && owner->parentTable[column] != nullptr &&
               owner->parentTable[column]->parent == ancestor;
    }
    static void grow(ClassRecord* owner, int count) {
        owner->parentTable =
            grownTable<ParentEntry*>(owner->parentTable, owner->topParentColumn + 1, count, nullptr);
    }
    static void place(ClassRecord* owner, int column, Key* ancestor) {
        owner->parentTable[column] = ancestor->temporaryParent;
    }
    static void move(ClassRecord* owner, int from, int to) {
        owner->parentTable[to] = owner->parentTable[from];
        owner->parentTable[from] = nullptr;
    }
    static Key* next(Key* ancestor) { return ancestor->temporaryLink; }
    static Key* list() { return gqKernel->flattenParents; }
    static void clear(Key* ancestor) {
        ancestor->temporaryParent = nullptr;
        ancestor->temporaryLink = nullptr;
    }
};

// Marks in the kernel's column map every column a class's table uses.
template <typename Table> void markUsed(ClassRecord* owner) {
    uint8_t* map = gqKernel->columnMap;
    for (int column = 0; column <= Table::top(owner); ++column)
        if (Table::used(owner, column)) map[column] = 1;
}

// The lowest unmarked column below reach, or -1 when all are marked.
int lowestFreeColumn(size_t reach) {
    const uint8_t* map = gqKernel->columnMap;
    for (size_t column = 0; column < reach; ++column)
        if (map[column] == 0) return static_cast<int>(column);
    return -1;
}

template <typename Table> void ensureColumn(ClassRecord* owner, int column) {
    if (column <= Table::top(owner)) return;
    Table::grow(owner, column + 1);
    Table::top(owner) = static_cast<int16_t>(column);
}

void reportTooComplex(ClassRecord* owner, const char* kind) {
    fqReportClassError(owner, "the %s table of %s is too complex", kind, owner->name);
}

// Keys without a column take, one after the other, the lowest column free in this class.
// Each placement only fills the column it takes, so the free columns are found in one
// forward sweep and the table grows once, however many keys a class brings.
template <typename Table>
void placeFresh(ClassRecord* owner, const std::vector<typename Table::Key*>& fresh) {
    if (fresh.empty()) return;
    uint8_t* map = gqKernel->columnMap;
    // The sweep never looks past the class's top column plus one per key.
    size_t reach = std::min<size_t>(kLargestColumn + 1, Table::top(owner) + 2 + fresh.size());
    std::memset(map, 0, reach);
    markUsed<Table>(owner);
    std::vector<int> columns(fresh.size(), -1);
    int highest = -1;
    int column = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        while (static_cast<size_t>(column) < reach && map[column] != 0)
            column += 1;
        if (static_cast<size_t>(column) >= reach) break;
        map[column] = 1;
        columns[i] = column;
        highest = column;
    }
    if (highest >= 0) ensureColumn<Table>(owner, highest);
    for (size_t i = 0; i < fresh.size(); ++i) {
        typename Table::Key* key = fresh[i];
        if (columns[i] < 0) {
            reportTooComplex(owner, Table::kind);
        } else {
            Table::column(key) = static_cast<int16_t>(columns[i]);
            Table::place(owner, columns[i], key);
        }
        Table::clear(key);
    }
}

// A key whose column this class uses for another key moves, in every class that holds
// it, to the lowest column free in all of them.
template <typename Table> void placeColliding(ClassRecord* owner, typename Table::Key* key) {
    int old = Table::column(key);
    std::vector<ClassRecord*> holders;
    int top = Table::top(owner);
    forEachRecord(gqKernel->classes, [&](ClassRecord* other) {
        if (other == owner || !Table::holds(other, old, key)) return;
        top = std::max<int>(top, Table::top(other));
        holders.push_back(other);
    });
    // Every column past the highest top is free in all of them, so the search never
    // looks further than one past it: only that much of the map is cleared.
    size_t reach = std::min<size_t>(kLargestColumn + 1, static_cast<size_t>(top) + 2);
    std::memset(gqKernel->columnMap, 0, reach);
    markUsed<Table>(owner);
    for (ClassRecord* holder : holders)
        markUsed<Table>(holder);
    int column = lowestFreeColumn(reach);
    if (column < 0) return reportTooComplex(owner, Table::kind);
    ensureColumn<Table>(owner, column);
    for (ClassRecord* holder : holders) {
        ensureColumn<Table>(holder, column);
        Table::move(holder, old, column);
    }
    Table::column(key) = static_cast<int16_t>(column);
    Table::place(owner, column, key);
}

template <typename Table> void buildTable(ClassRecord* owner) {
    int top = Table::top(owner);
    if (top >= 0) {
        Table::top(owner) = -1;
        Table::grow(owner, top + 1);
        Table::top(owner) = static_cast<int16_t>(top);
    }
    std::vector<typename Table::Key*> colliding, fresh;
    for (typename Table::Key* key = Table::list(); key != nullptr;) {
        typename Table::Key* next = Table::next(key);
        int column = Table::column(key);
        if (column < 0) {
            fresh.push_back(key);
        } else if (Table::used(owner, column)) {
            colliding.push_back(key);
        } else {
            Table::place(owner, column, key);
            Table::clear(key);
        }
        key = next;
    }
    for (auto* key : colliding) {
        placeColliding<Table>(owner, key);
        Table::clear(key);
    }
    placeFresh<Table>(owner, fresh);
}

} // namespace

namespace qel {

void buildFieldTable(ClassRecord* owner) {
    buildTable<FieldTable>(owner);
    gqKernel->flattenFields = nullptr;
}

void buildMethodTable(ClassRecord* owner) {
    buildTable<MethodTable>(owner);
    gqKernel->flattenMethods = nullptr;
}

void buildParentTable(ClassRecord* owner) {
    buildTable<ParentTable>(owner);
    gqKernel->flattenParents = nullptr;
}

} // namespace qel
