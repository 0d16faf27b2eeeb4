// Class building and inheritance flattening.
//
// A class lists its own fields, methods and parents. Flattening a class (all of its
// ancestors flattened first) collects its own entries and everything its parents answer,
// reports clashes, and then builds the dispatch tables by column (columns.cpp). Flattening
// uses temporaries in the message and class records and three lists in the kernel record;
// they are empty again when a flattening ends.

#include <cstring>

#include "interpreter/interpreter_epoch.h"
#include "model/class_model_internal.h"
#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "qel/memory.h"

using namespace qel;

namespace {

template <typename Entry> Entry* newEntry() {
    auto* entry = static_cast<Entry*>(fqCreateChunk(sizeof(Entry)));
    std::memset(static_cast<void*>(entry), 0, sizeof(Entry));
    return entry;
}

const char* moduleName(const ClassRecord* owner) {
    return owner->module != nullptr && owner->module->name != nullptr ? owner->module->name : "?";
}

// The declaration file of a class, when it is known.
const char* declarationFile(const ClassRecord* owner) {
    const ModuleRecord* module = owner->module;
    if (owner->file < 0 || owner->line < 0 || module == nullptr || module->files == nullptr ||
        owner->file >= module->fileCount)
        return nullptr;
    return module->files[owner->file];
}

void reportClass(ReportKind kind, ClassRecord* owner, const char* format, va_list values) {
    const char* file = declarationFile(owner);
    vreportModel(kind, file, file != nullptr ? owner->line : -1, format, values);
}

template <typename Entry> bool hasMessage(Entry* list, const MessageRecord* message) {
    for (; list != nullptr; list = list->next)
        if (list->message == message) return true;
    return false;
}

// Puts a new entry at the head of one of the class's own lists; the class must be
// flattened again.
template <typename Entry>
Entry* prependEntry(Entry*& list, ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line) {
    auto* entry = newEntry<Entry>();
    entry->message = message;
    entry->owner = owner;
    entry->file = file;
    entry->line = line;
    entry->next = list;
    list = entry;
    owner->flattened = 0;
    return entry;
}

// Puts a new method entry at the head of the class's own methods.
void addMethod(ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line, CodeBlock* code) {
    prependEntry(owner->methodList, owner, message, file, line)->code = code;
}

// Back to the unflattened state; the tables go back to the chunk memory.
void resetClass(ClassRecord* owner) {
    bumpClassEpoch();
    owner->fieldSlots = 0;
    owner->topFieldColumn = -1;
    owner->topMethodColumn = -1;
    owner->topParentColumn = -1;
    owner->ownParentColumn = -1;
    fqDeleteChunk(owner->slotTable);
    fqDeleteChunk(owner->fieldMap);
    fqDeleteChunk(owner->methodTable);
    fqDeleteChunk(owner->parentTable);
    owner->slotTable = nullptr;
    owner->fieldMap = nullptr;
    owner->methodTable = nullptr;
    owner->parentTable = nullptr;
    owner->flattened = 0;
}

void raise(int16_t& top, int16_t column) {
    if (column > top) top = column;
}

// ---- collecting the entries of one class ----

void pushField(ClassRecord* owner, MessageRecord* message, FieldEntry* field) {
    message->temporaryField = field;
    message->temporaryLink = gqKernel->flattenFields;
    gqKernel->flattenFields = message;
    owner->fieldSlots += 1;
    raise(owner->topFieldColumn, message->fieldColumn);
}

void pushMethod(ClassRecord* owner, MessageRecord* message, MethodEntry* method) {
    message->temporaryMethod = method;
    message->temporaryLink = gqKernel->flattenMethods;
    gqKernel->flattenMethods = message;
    raise(owner->topMethodColumn, message->methodColumn);
}

void pushParent(ClassRecord* owner, ClassRecord* ancestor, ParentEntry* entry) {
    ancestor->temporaryParent = entry;
    ancestor->temporaryLink = gqKernel->flattenParents;
    gqKernel->flattenParents = ancestor;
    raise(owner->topParentColumn, ancestor->ownParentColumn);
}

void collectOwnFields(ClassRecord* owner) {
    for (FieldEntry* field = owner->fieldList; field != nullptr; field = field->next) {
        MessageRecord* message = field->message;
        if (message->temporaryField != nullptr)
            fqReportClassError(owner, "%s is twice a field of %s", message->name, owner->name);
        else if (message->temporaryMethod != nullptr)
            fqReportClassError(owner, "%s is a method and a field of %s", message->name, owner->name);
        else
            pushField(owner, message, field);
    }
}

void collectOwnMethods(ClassRecord* owner) {
    for (MethodEntry* method = owner->methodList; method != nullptr; method = method->next) {
        MessageRecord* message = method->message;
        if (message->temporaryField != nullptr)
            fqReportClassError(owner, "%s is a field and a method of %s", message->name, owner->name);
        else if (message->temporaryMethod != nullptr)
            fqReportClassError(owner, "%s is twice a method of %s", message->name, owner->name);
        else
            pushMethod(owner, message, method);
    }
}

void mergeFields(ClassRecord* owner, ClassRecord* parent) {
    for (uint16_t slot = 0; slot < parent->fieldSlots; ++slot) {
        FieldEntry* field = parent->slotTable[slot];
        MessageRecord* message = field->message;
        if (message->temporaryField != nullptr) {
            // The same field reached through two parents is one field.
            if (message->temporaryField->owner != field->owner)
                fqReportClassError(owner, "%s is a field of %s and a field of %s", message->name,
                                   field->owner->name, message->temporaryField->owner->name);
        } else if (message->temporaryMethod != nullptr) {
            fqReportClassError(owner, "%s is a field of %s and a method of %s", message->name,
                               field->owner->name, message->temporaryMethod->owner->name);
        } else {
            pushField(owner, message, field);
        }
    }
}

void mergeMethod(ClassRecord* owner, MethodEntry* method) {
    MessageRecord* message = method->message;
    if (message->temporaryField != nullptr) {
        fqReportClassError(owner, "%s is a method of %s and a field of %s", message->name,
                           method->owner->name, message->temporaryField->owner->name);
        return;
    }
    MethodEntry* recorded = message->temporaryMethod;
    if (recorded == nullptr) {
        pushMethod(owner, message, method);
        return;
    }
    ClassRecord* recordedClass = recorded->owner;
    ClassRecord* methodClass = method->owner;
    if (recordedClass == methodClass || recordedClass == owner) return;
    if (isProperAncestor(methodClass, recordedClass)) {
        fqReportClassWarning(owner, "%s is the method of %s!%s by default", message->name,
                             moduleName(recordedClass), recordedClass->name);
    } else if (isProperAncestor(recordedClass, methodClass)) {
        message->temporaryMethod = method;
        fqReportClassWarning(owner, "%s is the method of %s!%s by default", message->name,
                             moduleName(methodClass), methodClass->name);
    } else {
        fqReportClassError(owner, "%s is a method of %s and a method of %s", message->name, methodClass->name,
                           recordedClass->name);
    }
}

void mergeParent(ClassRecord* owner, ClassRecord* parent) {
    mergeFields(owner, parent);
    for (int16_t column = 0; column <= parent->topMethodColumn; ++column)
        if (MethodEntry* method = parent->methodTable[column]) mergeMethod(owner, method);
    for (int16_t column = 0; column <= parent->topParentColumn; ++column) {
        ParentEntry* entry = parent->parentTable[column];
        if (entry == nullptr) continue;
        ClassRecord* ancestor = entry->parent;
        if (ancestor == owner || ancestor->temporaryParent != nullptr) continue;
        pushParent(owner, ancestor, entry);
    }
}

void collectParents(ClassRecord* owner) {
    for (ParentEntry* entry = owner->parentList; entry != nullptr; entry = entry->next) {
        ClassRecord* parent = entry->parent;
        // A parent reached earlier through another parent brought everything already.
        if (parent == owner || parent->temporaryParent != nullptr) continue;
        pushParent(owner, parent, entry);
        mergeParent(owner, parent);
    }
}

// Slot order equals collection order: the list's head (pushed last) takes the top slot.
void assignSlots(ClassRecord* owner) {
    if (owner->fieldSlots == 0) return;
    owner->slotTable = static_cast<FieldEntry**>(fqCreateChunk(sizeof(FieldEntry*) * owner->fieldSlots));
    uint16_t slot = owner->fieldSlots;
    for (MessageRecord* message = gqKernel->flattenFields; message != nullptr;
         message = message->temporaryLink) {
        slot -= 1;
        message->temporaryField->slot = slot;
        owner->slotTable[slot] = message->temporaryField;
    }
}

void flatten(ClassRecord* owner) {
    gqKernel->flattenFields = nullptr;
    gqKernel->flattenMethods = nullptr;
    gqKernel->flattenParents = nullptr;
    collectOwnFields(owner);
    collectOwnMethods(owner);
    collectParents(owner);
    assignSlots(owner);
    buildFieldTable(owner);
    buildMethodTable(owner);
    buildParentTable(owner);
    owner->flattened = 1;
}

// Flattens a class after its parents; a class met again while its parents are being
// flattened closes a cycle and is reported.
void inheritClass(ClassRecord* owner) {
    if (owner->visiting) {
        fqReportClassError(owner, "%s is itself", owner->name);
        return;
    }
    if (owner->flattened) return;
    resetClass(owner);
    owner->visiting = 1;
    for (ParentEntry* entry = owner->parentList; entry != nullptr; entry = entry->next)
        inheritClass(entry->parent);
    owner->visiting = 0;
    fqReportVerbose("Inheriting '%s'...", owner->name);
    flatten(owner);
}

// A flattened class whose parent table names an unflattened class must be rebuilt; parent
// tables are transitive, so one pass reaches every descendant of a changed class.
bool namesUnflattened(const ClassRecord* owner) {
    for (int16_t column = 0; column <= owner->topParentColumn; ++column)
        if (owner->parentTable[column] != nullptr && !owner->parentTable[column]->parent->flattened)
            return true;
    return false;
}

} // namespace

namespace qel {

// The home slot of a record: records are 8-byte aligned, and the multiplication spreads
// their addresses over the bits the mask keeps.
size_t RecordSet::slotOf(const void* record) const {
    uint64_t key = reinterpret_cast<uintptr_t>(record) >> 3;
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
}

// Probes from the home slot up to the record or a free slot.
bool RecordSet::contains(const void* record) const {
    if (slots_.empty()) return false;
    for (size_t slot = slotOf(record);; slot = (slot + 1) & (slots_.size() - 1)) {
        if (slots_[slot] == record) return true;
        if (slots_[slot] == nullptr) return false;
    }
}

// Moves the records into a table of slots entries.
void RecordSet::rehash(size_t slots) {
    std::vector<const void*> previous(slots, nullptr);
    previous.swap(slots_);
    count_ = 0;
    for (const void* kept : previous)
        if (kept != nullptr) insert(kept);
}

// Grows the table once to the size that count records need.
void RecordSet::reserve(size_t count) {
    size_t slots = slots_.empty() ? 16 : slots_.size();
    while (slots < 2 * count)
        slots *= 2;
    if (slots != slots_.size()) rehash(slots);
}

// Keeps the table at most half full, so a probe ends soon at a free slot.
bool RecordSet::insert(const void* record) {
    if (2 * (count_ + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    size_t slot = slotOf(record);
    for (; slots_[slot] != nullptr; slot = (slot + 1) & (slots_.size() - 1))
        if (slots_[slot] == record) return false;
    slots_[slot] = record;
    count_ += 1;
    return true;
}

bool isProperAncestor(const ClassRecord* ancestor, const ClassRecord* descendant) {
    int16_t column = ancestor->ownParentColumn;
    if (ancestor == descendant || column < 0 || column > descendant->topParentColumn) return false;
    const ParentEntry* entry = descendant->parentTable[column];
    return entry != nullptr && entry->parent == ancestor;
}

OwnMessages::OwnMessages(const ClassRecord* owner, size_t newMethods) {
    size_t ownMethods = 0;
    for (const MethodEntry* method = owner->methodList; method != nullptr; method = method->next)
        ownMethods += 1;
    if (ownMethods + newMethods != 0) methods.reserve(ownMethods + newMethods);
    for (const FieldEntry* field = owner->fieldList; field != nullptr; field = field->next)
        fields.insert(field->message);
    for (const MethodEntry* method = owner->methodList; method != nullptr; method = method->next)
        methods.insert(method->message);
}

void createMethod(OwnMessages& own, ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line,
                  CodeBlock* code) {
    if (own.fields.contains(message)) {
        fqReportClassError(owner, "%s is a field of %s", message->name, owner->name);
        return;
    }
    if (!own.methods.insert(message)) {
        fqReportClassError(owner, "%s is already a method of %s", message->name, owner->name);
        return;
    }
    addMethod(owner, message, file, line, code);
}

} // namespace qel

extern "C" {

void fqReportClassError(ClassRecord* owner, const char* format, ...) {
    va_list values;
    va_start(values, format);
    reportClass(ReportKind::error, owner, format, values);
    va_end(values);
}

void fqReportClassWarning(ClassRecord* owner, const char* format, ...) {
    va_list values;
    va_start(values, format);
    reportClass(ReportKind::warning, owner, format, values);
    va_end(values);
}

void fqCreateField(ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line) {
    if (hasMessage(owner->methodList, message)) {
        fqReportClassError(owner, "%s is a method of %s", message->name, owner->name);
        return;
    }
    if (hasMessage(owner->fieldList, message)) {
        fqReportClassError(owner, "%s is already a field of %s", message->name, owner->name);
        return;
    }
    prependEntry(owner->fieldList, owner, message, file, line);
}

void fqCreateMethod(ClassRecord* owner, MessageRecord* message, int16_t file, int16_t line, CodeBlock* code) {
    if (hasMessage(owner->fieldList, message)) {
        fqReportClassError(owner, "%s is a field of %s", message->name, owner->name);
        return;
    }
    if (hasMessage(owner->methodList, message)) {
        fqReportClassError(owner, "%s is already a method of %s", message->name, owner->name);
        return;
    }
    addMethod(owner, message, file, line, code);
}

void fqCreateParent(ClassRecord* owner, ClassRecord* parent) {
    for (ParentEntry* entry = owner->parentList; entry != nullptr; entry = entry->next)
        if (entry->parent == parent) {
            fqReportClassError(owner, "%s is already a parent of %s", parent->name, owner->name);
            return;
        }
    auto* entry = newEntry<ParentEntry>();
    entry->parent = parent;
    entry->owner = owner;
    entry->next = owner->parentList;
    owner->parentList = entry;
    owner->flattened = 0;
}

void fqInherit() {
    forEachRecord(gqKernel->classes, [](ClassRecord* owner) {
        if (owner->flattened && namesUnflattened(owner)) resetClass(owner);
    });
    forEachRecord(gqKernel->classes, inheritClass);
    gqKernel->flattenFields = nullptr;
    gqKernel->flattenMethods = nullptr;
    gqKernel->flattenParents = nullptr;
}

void fqInheritAll() {
    forEachRecord(gqKernel->classes, [](ClassRecord* owner) {
        if (owner->flattened) resetClass(owner);
    });
    fqInherit();
}

} // extern "C"
