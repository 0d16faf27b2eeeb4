// Writing a module's records as a compiled module.
//
// The writer works from the kernel records of a loaded or linked module: each slot of
// the reference table is the module's own variable, program, message, class or object,
// or a reference to an item of another module. Entries go out in slot order and the own
// lists of a class (kept newest first) in declaration order, so a module that is read
// and written again gives the same bytes. Reference entries carry no file and line: the
// records keep none.

#include "modules/module_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "interpreter/routine_quickening.h"
#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "modules/module_format.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/modules.h"

namespace qel {

using namespace format;

namespace {

// Packs tag and payload into one number, so that equal payloads of different kinds stay apart: tag
// 3 with payload 0x10 gives 0x0000000300000010, and tag 4 with the same payload gives another key.
uint64_t keyOf(Value value) {
    return uint64_t{static_cast<uint32_t>(value.tag)} << 32 | value.payload;
}

// Reverses a newest-first list into declaration order.
template <typename Entry> std::vector<Entry*> inOrder(Entry* list) {
    // A list kept as C, B, A comes out as A, B, C; an empty list gives an empty vector. The
    // entries themselves are borrowed, not copied.
    std::vector<Entry*> entries;
    for (; list != nullptr; list = list->next)
        entries.push_back(list);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// Builds the image in memory in two stages. classify sorts the slots into per-kind item lists and
// notes the lowest slot of each value; write then walks those lists section by section, appending
// to out_. The later stage names values by slot through firstSlot_, so classify must have run
// first. Problems are reported along the way with a harmless placeholder written in their place,
// and raised together at the end. An object serves for one write, since the buffer is moved out.
class ModuleWriter {
  public:
    explicit ModuleWriter(ModuleRecord* module) : module_(module), debug_(gqKernel->debug != 0) {}

    std::vector<uint8_t> write();

  private:
    // One entry to be written. It borrows the name and record pointers, so the records must
    // outlive the writer.
    struct Item {
        uint16_t slot;
        uint8_t kind; // reference kind, or the entry tag of an own item
        // Zero lets the name be dropped when the kernel is not in debug mode.
        int8_t level;
        int16_t file;
        int16_t line;
        const char* name;
        ModuleRecord* owner; // module of a referenced item
        // Untyped, because the item lists share this struct; the list an item sits in tells which
        // record type to cast back to.
        void* record;
    };

    ModuleRecord* module_;
    // Read once at construction. Without it the names of level 0 items and the names of files go
    // out empty, while their entries stay, so counts and positions do not change.
    bool debug_;
    std::vector<uint8_t> out_;
    std::unordered_map<uint64_t, uint16_t> firstSlot_; // Value -> lowest slot holding it
    std::vector<Item> references_, variables_, programs_, messages_, classes_, objects_;
    // Instances currently open in the recursion through instance and body; back at zero after each
    // outermost call.
    int depth_ = 0;

    void u1(uint8_t value) { out_.push_back(value); }
    void u2(uint16_t value) {
        out_.push_back(static_cast<uint8_t>(value >> 8));
        out_.push_back(static_cast<uint8_t>(value));
    }
    // High half first, so 0x01020304 goes out as 01 02 03 04 whatever the machine's own byte
    // order.
    void s4(uint32_t value) {
        u2(static_cast<uint16_t>(value >> 16));
        u2(static_cast<uint16_t>(value));
    }
    void bytes(const void* data, size_t n) {
        auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void section(uint8_t tag, size_t count) {
        u1(tag);
        u2(static_cast<uint16_t>(count));
    }

    void itemName(const char* name, bool keep);
    void longName(const char* name, bool keep);
    void classify();
    void classifySlot(uint16_t slot, Value value, const std::unordered_map<uint16_t, ObjectRecord*>& own);
    bool findImportedObject(uint16_t slot, Value value);
    int16_t libraryIndex(const Item& item);
    uint16_t slotOf(Value value, const char* what);
    void declaration(const Item& item);
    void code(const CodeBlock* block);
    void classDefinition(ClassRecord* owner);

    uint8_t instanceTag(Value value, int ownSlot);
    void instance(Value value, int ownSlot, bool head, bool body);
    void head(uint8_t tag, Value value);
    void body(uint8_t tag, Value value);
};

// The length takes one byte, so 255 characters is the longest name that fits. A name that is not
// kept, is null or is too long is written as the single byte 0.
void ModuleWriter::itemName(const char* name, bool keep) {
    size_t length = keep && name != nullptr ? std::strlen(name) : 0;
    // The shared name "?" stands for no name at all.
    if (keep && name != nullptr && std::string_view(name) == "?") length = 0;
    if (length > 255) {
        reportModelError(nullptr, -1, "the name %.40s... is too long to save", name);
        length = 0;
    }
    u1(static_cast<uint8_t>(length));
    bytes(name, length);
}

// As itemName, but with a two-byte length and no special treatment of "?".
void ModuleWriter::longName(const char* name, bool keep) {
    size_t length = keep && name != nullptr ? std::strlen(name) : 0;
    if (length > 0xFFFF) {
        reportModelError(nullptr, -1, "the name %.40s... is too long to save", name);
        length = 0;
    }
    u2(static_cast<uint16_t>(length));
    bytes(name, length);
}

// Finds which other module's object a value belongs to, by walking the kernel's objects and
// comparing the value with what each one's home slot holds. The first match in walk order supplies
// the name and owner of the reference entry. Answers false, adding nothing, when no object
// matches.
bool ModuleWriter::findImportedObject(uint16_t slot, Value value) {
    ObjectRecord* found = nullptr;
    for (ObjectRecord* object = fqGetNextObject(nullptr); object != nullptr && found == nullptr;
         object = fqGetNextObject(object)) {
        ModuleRecord* owner = object->module;
        // The owner's table must exist, and the object's slot must lie inside it, before the table
        // is indexed below.
        if (owner == module_ || owner == nullptr || owner->references == nullptr) continue;
        if (object->slot < owner->slotCount && owner->references[object->slot] == value) found = object;
    }
    if (found == nullptr) return false;
    references_.push_back({slot, kReferenceObject, found->level, -1, -1, found->name, found->module, found});
    return true;
}

void ModuleWriter::classifySlot(uint16_t slot, Value value,
                                const std::unordered_map<uint16_t, ObjectRecord*>& own) {
    // Own objects are looked up before the tag is considered: an object's slot may hold a plain
    // value such as an integer, or a class, and the tag alone would file it wrongly or not at all.
    if (auto it = own.find(slot); it != own.end()) {
        ObjectRecord* object = it->second;
        objects_.push_back(
            {slot, kObject, object->level, object->file, object->line, object->name, module_, object});
        return;
    }
    switch (value.tag) {
    case kTagVariable: {
        auto* variable = kernelPointer<VariableRecord>(value.payload);
        // Belonging to this module is not enough: the variable must also sit in its home slot. In
        // another slot it becomes a reference entry. Programs below follow the same rule.
        if (variable->module == module_ && variable->slot == slot)
            variables_.push_back({slot, kVariable, variable->level, variable->file, variable->line,
                                  variable->name, module_, variable});
        else
            references_.push_back(
                {slot, kReferenceVariable, 0, -1, -1, variable->name, variable->module, variable});
        return;
    }
    case kTagMachine: {
        auto* program = kernelPointer<ProgramRecord>(value.payload);
        if (program->module == module_ && program->slot == slot)
            programs_.push_back({slot, kProgram, program->level, program->file, program->line, program->name,
                                 module_, program});
        else
            references_.push_back(
                {slot, kReferenceProgram, 0, -1, -1, program->name, program->module, program});
        return;
    }
    case kTagMessage: {
        auto* message = kernelPointer<MessageRecord>(value.payload);
        // A message without a module is written as this module's own, with level 1. That nonzero
        // level makes declaration keep its name even without debug.
        if (message->module == nullptr || message->module == module_)
            messages_.push_back({slot, kMessage, static_cast<int8_t>(message->module == nullptr ? 1 : 0), -1,
                                 -1, message->name, module_, message});
        else
            references_.push_back(
                {slot, kReferenceMessage, 0, -1, -1, message->name, message->module, message});
        return;
    }
    case kTagType: {
        auto* owner = kernelPointer<ClassRecord>(value.payload);
        if (owner->module == module_)
            classes_.push_back(
                {slot, kClass, owner->level, owner->file, owner->line, owner->name, module_, owner});
        else
            references_.push_back({slot, kReferenceClass, 0, -1, -1, owner->name, owner->module, owner});
        return;
    }
    // An empty slot gets no entry; it still counts in the slot count written at the start of the
    // image.
    case kTagNone:
        return;
    default:
        if (!findImportedObject(slot, value))
            reportModelError(nullptr, -1, "slot %u of %s holds nothing that can be saved", slot,
                             module_->name);
    }
}

void ModuleWriter::classify() {
    // Gathered in one walk, so that classifySlot can look a slot up instead of walking the
    // kernel's objects for every slot.
    std::unordered_map<uint16_t, ObjectRecord*> own;
    for (ObjectRecord* object = fqGetNextObject(nullptr); object != nullptr; object = fqGetNextObject(object))
        if (object->module == module_ && object->slot < module_->slotCount) own[object->slot] = object;
    for (uint16_t slot = 0; slot < module_->slotCount; ++slot) {
        Value value = module_->references[slot];
        // try_emplace keeps the first slot seen: a value held by slots 3 and 9 is recorded under
        // 3, and references to it are written as 3.
        firstSlot_.try_emplace(keyOf(value), slot);
        classifySlot(slot, value, own);
    }
}

// Gives the owner's position in the module's library list. The kLibraries section is written in
// that same order, so the position also identifies its entry there. Answers -1, written as 0xFFFF,
// for an item with no owner, and also after reporting an owner that is not imported.
int16_t ModuleWriter::libraryIndex(const Item& item) {
    if (item.owner == nullptr) return -1;
    for (uint16_t i = 0; i < module_->libraryCount; ++i)
        if (module_->libraries[i] == item.owner) return static_cast<int16_t>(i);
    reportModelError(nullptr, -1, "%s comes from %s, which %s does not import", item.name, item.owner->name,
                     module_->name);
    return -1;
}

// Slot 0 after a failed lookup only keeps the entry's shape so that writing can go on; the report
// makes write raise before the image is returned.
uint16_t ModuleWriter::slotOf(Value value, const char* what) {
    auto it = firstSlot_.find(keyOf(value));
    if (it != firstSlot_.end()) return it->second;
    reportModelError(nullptr, -1, "%s of %s is in no slot", what, module_->name);
    return 0;
}

// The common start of own entries: tag, level, slot, file and line in eight bytes, then the name.
// A file or line of -1 goes out as 0xFFFF.
void ModuleWriter::declaration(const Item& item) {
    u1(item.kind);
    u1(static_cast<uint8_t>(item.level));
    u2(item.slot);
    u2(static_cast<uint16_t>(item.file));
    u2(static_cast<uint16_t>(item.line));
    itemName(item.name, debug_ || item.level != 0);
}

void ModuleWriter::code(const CodeBlock* block) {
    auto* p = reinterpret_cast<const uint8_t*>(block);
    if (p == nullptr) {
        reportModelError(nullptr, -1, "a routine of %s has no code", module_->name);
        // Stands in for the missing code as a block that consists of its own two-byte length and
        // nothing else.
        u2(2);
        return;
    }
    // A loaded routine runs quickened: the module stores its plain opcodes.
    size_t start = out_.size();
    // The first two bytes of a block hold its whole size, high byte first, themselves included:
    // 0x01 0x2C means 300 bytes copied from p. The position is kept as an index because this
    // append may move the buffer.
    bytes(p, static_cast<size_t>(p[0] << 8 | p[1]));
    // Works on the copy in out_, so the routine in the kernel keeps its quickened opcodes.
    plainRoutine(out_.data() + start);
}

// Writes the class's slot, then its parents, fields and methods as counted sections. Parents,
// fields and ordinary methods are named by slot, so the class or message they name must appear in
// this module's table.
void ModuleWriter::classDefinition(ClassRecord* owner) {
    u1(kClass);
    u2(slotOf(makeValue(kTagType, kernelOffset(owner)), "a class"));
    std::vector<ParentEntry*> parents = inOrder(owner->parentList);
    section(kParents, parents.size());
    for (ParentEntry* parent : parents) {
        u1(kParent);
        u2(slotOf(makeValue(kTagType, kernelOffset(parent->parent)), "a parent class"));
    }
    std::vector<FieldEntry*> fields = inOrder(owner->fieldList);
    section(kFields, fields.size());
    for (FieldEntry* field : fields) {
        u1(kField);
        u2(slotOf(makeValue(kTagMessage, kernelOffset(field->message)), "a field"));
        u2(static_cast<uint16_t>(field->file));
        u2(static_cast<uint16_t>(field->line));
    }
    std::vector<MethodEntry*> methods = inOrder(owner->methodList);
    section(kMethods, methods.size());
    for (MethodEntry* method : methods) {
        // Operator messages are recognised by identity with the kernel's own and need no slot
        // here. The operator's index goes into the tag, so index 4 is written as kOperatorBase +
        // 4, and a zero fills the place of the slot.
        int operatorIndex = -1;
        for (int n = 0; n < kOperatorCount; ++n)
            if (gqKernel->kernelMessages[n] == method->message) operatorIndex = n;
        if (operatorIndex >= 0) {
            u1(static_cast<uint8_t>(kOperatorBase + operatorIndex));
            u2(0);
        } else {
            u1(kMethod);
            u2(slotOf(makeValue(kTagMessage, kernelOffset(method->message)), "a method's message"));
        }
        u2(static_cast<uint16_t>(method->file));
        u2(static_cast<uint16_t>(method->line));
        code(method->code);
    }
}

// Chooses how a value is written. ownSlot is the slot whose object is being written, or -1 for a
// value nested in another.
uint8_t ModuleWriter::instanceTag(Value value, int ownSlot) {
    auto shared = firstSlot_.find(keyOf(value));
    // True when the value's lowest slot is not the one being written. An object in slot 5 is
    // written in full there, but as a reference if slot 3 holds it too. Nested values pass -1,
    // which equals no slot, so whatever has a slot is referenced; this also ends cycles that pass
    // through a slot.
    bool inOtherSlot = shared != firstSlot_.end() && shared->second != ownSlot;
    switch (value.tag) {
    case kTagNone:
        return kInstanceNone;
    case kTagBoolean:
        return value.payload != 0 ? kInstanceTrue : kInstanceFalse;
    case kTagCharacter:
    case kTagInteger:
    case kTagRational:
    case kTagReal:
        // Relies on the value tags and the instance tags listing these four kinds in the same
        // order.
        return static_cast<uint8_t>(kInstanceCharacter + (value.tag - kTagCharacter));
    case kTagMessage:
        // Checked before the slot lookup, so an operator message is written by index even if it
        // also has a slot.
        for (int n = 0; n < kOperatorCount; ++n)
            if (kernelOffset(gqKernel->kernelMessages[n]) == value.payload)
                return static_cast<uint8_t>(kOperatorBase + n);
        [[fallthrough]];
    case kTagType:
    case kTagMachine:
        if (inOtherSlot) return kInstanceReference;
        break;
    case kTagObject: {
        if (inOtherSlot) return kInstanceReference;
        ClassRecord* objectClass = headerOf(value)->objectClass;
        for (int n = kClassString; n <= kClassArray; ++n)
            if (gqKernel->basicClasses[n] == objectClass) {
                if (n == kClassString) return kInstanceString;
                if (n == kClassArray) return kInstanceArray;
                return static_cast<uint8_t>(kInstanceVector + (n - kClassVector));
            }
        // Records come last: only a class that is none of the basic ones is asked whether its
        // objects hold values.
        if (objectClass != nullptr && objectClass->holdsValues) return kInstanceRecord;
        break;
    }
    default:
        break;
    }
    // Reached by unsupported tags, by objects of other classes, and by a message, class or program
    // that has no other slot to refer to.
    reportModelError(nullptr, -1, "a value of tag %d in %s cannot be saved", value.tag, module_->name);
    return kInstanceNone;
}

// Writes what is needed to make the object before its contents are known: the bits of a number,
// the class slot of a record, or the length of a string, vector or array. Tags without such data
// write nothing.
void ModuleWriter::head(uint8_t tag, Value value) {
    if (tag >= kInstanceCharacter && tag <= kInstanceReal) {
        s4(value.payload);
        return;
    }
    if (tag == kInstanceRecord) {
        u2(slotOf(makeValue(kTagType, kernelOffset(headerOf(value)->objectClass)), "the class of a record"));
        return;
    }
    if (tag == kInstanceArray) {
        u2(static_cast<uint16_t>(headerOf(value)->dataSize / sizeof(Value)));
        return;
    }
    if (tag == kInstanceString) {
        u2(static_cast<uint16_t>(headerOf(value)->dataSize));
        return;
    }
    // Counts elements, not bytes: 24 bytes of data are written as 6.
    if (tag >= kInstanceVector && tag <= kInstanceReals)
        u2(static_cast<uint16_t>(headerOf(value)->dataSize / 4));
}

// Writes the contents, repeating the head in front of them. A nested instance, written with both
// parts, therefore carries its head twice: a nested integer takes one tag byte and two copies of
// its four bytes.
void ModuleWriter::body(uint8_t tag, Value value) {
    if (tag == kInstanceReference) {
        // The lookup cannot fail, because instanceTag answers kInstanceReference only for a value
        // it found in firstSlot_.
        u2(firstSlot_.at(keyOf(value)));
        return;
    }
    if (tag != kInstanceRecord && tag != kInstanceArray) {
        head(tag, value);
        HeapHeader* header = tag == kInstanceString || (tag >= kInstanceVector && tag <= kInstanceReals)
                                 ? headerOf(value)
                                 : nullptr;
        if (tag == kInstanceString) bytes(dataOf(header), header->dataSize);
        if (tag >= kInstanceVector && tag <= kInstanceReals) {
            auto* elements = reinterpret_cast<const uint32_t*>(dataOf(header));
            // Element by element rather than as raw bytes, so that each one goes out high byte
            // first.
            for (uint32_t i = 0; i < header->dataSize / 4; ++i)
                s4(elements[i]);
        }
        return;
    }
    HeapHeader* header = headerOf(value);
    head(tag, value);
    if (tag == kInstanceArray) {
        // Array elements are written by position, empty ones included, to match the length in the
        // head.
        for (uint32_t i = 0; i < header->dataSize / sizeof(Value); ++i)
            instance(slotsOf(header)[i], -1, true, true);
        return;
    }
    ClassRecord* owner = header->objectClass;
    u1(kInstanceRecordFields);
    // Empty fields are left out and the others are named by message, so the count must be known
    // before the first field is written. With values in fields 0 and 2 of three, the count is 2.
    std::vector<uint16_t> filled;
    // Bounded both by the fields the class has and by the slots the object really has, in case the
    // two differ.
    for (uint16_t i = 0; i < owner->fieldSlots && i < slotCountOf(header); ++i)
        if (slotsOf(header)[i].tag != kTagNone) filled.push_back(i);
    u2(static_cast<uint16_t>(filled.size()));
    for (uint16_t i : filled) {
        u1(kInstanceRecordField);
        u2(slotOf(makeValue(kTagMessage, kernelOffset(owner->slotTable[i]->message)), "a record field"));
        instance(slotsOf(header)[i], -1, true, true);
    }
}

// Writes a tag and then the parts asked for. Objects of the module's table come through twice,
// head first and body later; nested values get both at once. A reference has no head, so in the
// first pass its tag stands alone.
void ModuleWriter::instance(Value value, int ownSlot, bool withHead, bool withBody) {
    if (++depth_ > kInstanceDepthLimit) {
        // Only a cycle that passes through no slot gets this deep.
        reportModelError(nullptr, -1, "an object of %s is nested too deeply to save", module_->name);
        --depth_;
        // Tag only, with neither head nor body, which ends the recursion here; the report above
        // keeps the image from being returned.
        u1(kInstanceNone);
        return;
    }
    uint8_t tag = instanceTag(value, ownSlot);
    u1(tag);
    if (withHead && tag != kInstanceReference) head(tag, value);
    if (withBody) body(tag, value);
    --depth_;
}

std::vector<uint8_t> ModuleWriter::write() {
    classify();
    // Most of an image is code: room for it and a little per slot up front, so that the
    // image is not copied into fresh memory again and again as it grows.
    auto codeSize = [](const CodeBlock* block) {
        const auto* p = reinterpret_cast<const uint8_t*>(block);
        return p != nullptr ? static_cast<size_t>(p[0] << 8 | p[1]) : 0;
    };
    // Only a reservation: a low estimate costs a copy, not correctness. For 100 slots it starts at
    // 4096 + 3200 = 7296 bytes, before the code is added.
    size_t estimate = 4096 + 32u * module_->slotCount;
    for (const Item& item : programs_)
        estimate += codeSize(static_cast<ProgramRecord*>(item.record)->code);
    for (const Item& item : classes_)
        for (MethodEntry* method = static_cast<ClassRecord*>(item.record)->methodList; method != nullptr;
             method = method->next)
            estimate += codeSize(method->code) + 8;
    out_.reserve(estimate);
    bytes(kMagic, sizeof kMagic);
    u1(kVersion);
    u2(module_->slotCount);
    u2(module_->mainSlot);

    // References name their library by position in this section, so its order must stay that of
    // the module's library list.
    section(kLibraries, module_->libraryCount);
    for (uint16_t i = 0; i < module_->libraryCount; ++i) {
        u1(kLibrary);
        longName(module_->libraries[i]->name, true);
    }
    section(kFiles, module_->fileCount);
    for (uint16_t i = 0; i < module_->fileCount; ++i) {
        u1(kFile);
        longName(module_->files[i], debug_);
    }
    section(kReferences, references_.size());
    for (const Item& item : references_) {
        u1(item.kind);
        u2(static_cast<uint16_t>(libraryIndex(item)));
        u2(item.slot);
        u2(0xFFFF);
        u2(0xFFFF);
        // Kept even without debug, unlike the names of own level 0 items.
        itemName(item.name, true);
    }
    section(kVariables, variables_.size());
    for (const Item& item : variables_)
        declaration(item);
    section(kPrograms, programs_.size());
    for (const Item& item : programs_) {
        declaration(item);
        code(static_cast<ProgramRecord*>(item.record)->code);
    }
    section(kMessages, messages_.size());
    for (const Item& item : messages_)
        declaration(item);
    section(kClasses, classes_.size());
    for (const Item& item : classes_)
        declaration(item);
    // A second pass under the same tag and count. With the classes declared first, a definition
    // can name a parent that sits in a higher slot.
    section(kClasses, classes_.size());
    for (const Item& item : classes_)
        classDefinition(static_cast<ClassRecord*>(item.record));
    section(kObjects, objects_.size());
    for (const Item& item : objects_) {
        declaration(item);
        instance(module_->references[item.slot], item.slot, true, false);
    }
    // Bodies follow only after the heads of all own objects, so an object's contents may refer to
    // one in a later slot, and two objects may refer to each other.
    section(kObjects, objects_.size());
    for (const Item& item : objects_) {
        u1(kObject);
        u2(item.slot);
        instance(module_->references[item.slot], item.slot, false, true);
    }
    // Raises whatever was reported while classifying and writing, so a damaged image never reaches
    // the caller.
    fqTestKernelError();
    // The explicit move is needed because out_ is a member, which a plain return would copy.
    return std::move(out_);
}

// Writes data to a new file beside path and renames it over path when complete; a
// failure reports and leaves path as it was.
void saveFile(const char* path, const std::vector<uint8_t>& data) {
    // Placed in the same folder as path, so the rename stays within one file system and replaces
    // the old file in a single step. mkstemp requires the six X characters and overwrites them
    // with the real name.
    std::string temporary = std::string(path) + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        reportModelError(nullptr, -1, "cannot save '%s'", path);
        return;
    }
    size_t written = 0;
    // One call may take only part of the data, so the loop goes on from what was written. An
    // interrupted call is tried again; another error, or no progress, ends the loop with written
    // short of the size.
    while (written < data.size()) {
        ssize_t n = ::write(descriptor, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool complete = written == data.size();
    // Some file systems report a failed write only at close, so an error here also counts as
    // incomplete.
    if (::close(descriptor) != 0) complete = false;
    // mkstemp creates the file for its owner alone, hence the wider mode, set before the file
    // appears under its final name.
    if (complete && ::chmod(temporary.c_str(), 0644) == 0 && std::rename(temporary.c_str(), path) == 0)
        return;
    ::unlink(temporary.c_str());
    // The first message means the data did not get onto the disk; the second means it did, but the
    // file could not be given its mode or moved into place.
    if (!complete)
        reportModelError(nullptr, -1, "cannot save %d bytes", static_cast<int>(data.size()));
    else
        reportModelError(nullptr, -1, "cannot save '%s'", path);
}

} // namespace

std::vector<uint8_t> writeModuleImage(ModuleRecord* module) {
    return ModuleWriter(module).write();
}

} // namespace qel

extern "C" void fqWriteModule(qel::ModuleRecord* module, const char* path) {
    // The image is complete in memory before the disk is touched, so a module that cannot be
    // written raises here and leaves the existing file alone.
    std::vector<uint8_t> image = qel::writeModuleImage(module);
    qel::saveFile(path, image);
    // saveFile only reports its failures; this call raises them.
    fqTestKernelError();
}
