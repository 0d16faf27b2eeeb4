// Reading the named objects of a compiled module: declarations allocate each object
// from its instance head, definitions fill it from its body.

#include <cstring>

#include "model/field_slots.h"
#include "modules/module_format.h"
#include "modules/module_reader.h"
#include "qel/address_space.h"
#include "qel/heap.h"
#include "qel/names.h"

namespace qel {

using namespace format;

namespace {

// Basic class n; while KERNEL itself is read, its class of that name.
ClassRecord* basicClass(ModuleReader& reader, ModuleRecord* module, int n) {
    // Until the basicClasses entry is set, the class is looked up by name through the module being
    // read. Callers use the result unchecked, so a class found neither way ends the read here.
    ClassRecord* found = gqKernel->basicClasses[n];
    if (found == nullptr) found = fqGetClass(gqKernelClassNames[n], module, 0);
    if (found == nullptr) fqReadMismatch(reader);
    return found;
}

// A permanent object of bytes data bytes of objectClass, as a Value.
Value allocate(uint32_t bytes, ClassRecord* objectClass) {
    // The Value holds the block's kernel offset rather than its address; headerOf turns it back
    // into a pointer when the body is read.
    return makeValue(kTagObject, kernelOffset(fqAllocateKernelHeap(bytes, objectClass)));
}

// The object target must already be (made by its head), of class objectClass.
HeapHeader* filledObject(ModuleReader& reader, const Value* target, ClassRecord* objectClass) {
    // The payload is tested before headerOf, because offset 0 has no header to look at.
    if (!isHeapObject(*target) || target->payload == 0) fqReadMismatch(reader);
    HeapHeader* header = headerOf(*target);
    if (header->objectClass != objectClass) fqReadMismatch(reader);
    return header;
}

// A class that makes records: its own Value slots, none of the basic heap classes.
ClassRecord* recordClass(ModuleReader& reader, ModuleRecord* module) {
    Value value = fqReadSlot(reader, module);
    if (value.tag != kTagType || value.payload == 0) fqReadMismatch(reader);
    auto* owner = kernelPointer<ClassRecord>(value.payload);
    // The object's data is sized by fieldSlots and indexed as Values, so a class that does not
    // hold Values is refused before anything is allocated.
    if (owner->valueTag != kTagObject || !owner->holdsValues || !owner->flattened) fqReadMismatch(reader);
    // The basic heap classes have readers of their own, which check the data size against a count.
    // A record entry must not make such an object by another way.
    for (int n = kClassString; n <= kClassArray; ++n)
        if (gqKernel->basicClasses[n] == owner) fqReadMismatch(reader);
    return owner;
}

// Head and body both start with the class reference. A nested record therefore reads it twice, and
// filledObject checks the second against the class the object was allocated with.
void readRecord(ModuleReader& reader, ModuleRecord* module, Value* target, bool allocating, bool filling) {
    if (allocating) {
        ClassRecord* owner = recordClass(reader, module);
        *target = allocate(static_cast<uint32_t>(owner->fieldSlots) * sizeof(Value), owner);
    }
    if (!filling) return;
    ClassRecord* owner = recordClass(reader, module);
    HeapHeader* header = filledObject(reader, target, owner);
    fqReadTag(reader, kInstanceRecordFields);
    // The count need not equal fieldSlots: fields that are not listed keep what allocation left in
    // them, and a field listed twice keeps the later value.
    uint16_t count = fqReadU2(reader);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kInstanceRecordField);
        Value field = fqReadSlot(reader, module);
        if (field.tag != kTagMessage || field.payload == 0) fqReadMismatch(reader);
        // The stream names a field by its message, not by position. A negative slot means the
        // class has no such field, and must be caught before it is used as an index.
        int slot = fieldSlot(owner, kernelPointer<MessageRecord>(field.payload));
        if (slot < 0) fqReadMismatch(reader);
        uint8_t tag = fqReadU1(reader);
        // A nested instance has no separate declaration, so it is allocated and filled in one
        // call, straight into the field's slot.
        fqReadInstance(reader, module, tag, &slotsOf(header)[slot], true, true);
    }
}

void readArray(ModuleReader& reader, ModuleRecord* module, Value* target, bool allocating, bool filling) {
    ClassRecord* arrayClass = basicClass(reader, module, kClassArray);
    if (allocating) *target = allocate(uint32_t{fqReadU2(reader)} * sizeof(Value), arrayClass);
    if (!filling) return;
    HeapHeader* header = filledObject(reader, target, arrayClass);
    uint16_t count = fqReadU2(reader);
    // The body repeats the head's element count. If the head said 3 and the body says 4, the loop
    // below would write past the data, so any difference is refused.
    if (count * sizeof(Value) != header->dataSize) fqReadMismatch(reader);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t tag = fqReadU1(reader);
        fqReadInstance(reader, module, tag, &slotsOf(header)[i], true, true);
    }
}

void readString(ModuleReader& reader, ModuleRecord* module, Value* target, bool allocating, bool filling) {
    ClassRecord* stringClass = basicClass(reader, module, kClassString);
    if (allocating) {
        uint16_t length = fqReadU2(reader); // the text and its NUL
        // The empty text has length 1, its NUL alone. Refusing 0 here also keeps the index length
        // - 1 in range when the body is read.
        if (length == 0) fqReadMismatch(reader);
        *target = allocate(length, stringClass);
    }
    if (!filling) return;
    HeapHeader* header = filledObject(reader, target, stringClass);
    uint16_t length = fqReadU2(reader);
    if (length != header->dataSize) fqReadMismatch(reader);
    fqRead1s(reader, dataOf(header), length);
    // The last byte must be the NUL, so that code reading the text as a C string stops inside the
    // object.
    if (dataOf(header)[length - 1] != 0) fqReadMismatch(reader);
}

void readVector(ModuleReader& reader, ModuleRecord* module, uint8_t tag, Value* target, bool allocating,
                bool filling) {
    // The class is found by distance: tag 45 gives kClassVector, tag 48 (INTEGERS) gives
    // kClassVector + 3. The class numbers must keep the order of the tags.
    ClassRecord* vectorClass = basicClass(reader, module, kClassVector + (tag - kInstanceVector));
    if (allocating) *target = allocate(uint32_t{fqReadU2(reader)} * 4, vectorClass);
    if (!filling) return;
    HeapHeader* header = filledObject(reader, target, vectorClass);
    uint16_t count = fqReadU2(reader);
    if (count * 4u != header->dataSize) fqReadMismatch(reader);
    // Every vector kind stores 4-byte elements, so one bulk read of 32-bit words serves integers,
    // reals and the rest alike.
    fqRead4s(reader, reinterpret_cast<uint32_t*>(dataOf(header)), count);
}

// Counts nesting for the time one instance is read.
class Nesting {
  public:
    // The depth is raised before the test, so an outermost instance counts as 1, level 200 is
    // still read and level 201 is refused.
    explicit Nesting(ModuleReader& reader) : reader_(reader) {
        if (++reader_.depth > kInstanceDepthLimit) fqReadMismatch(reader_);
    }
    ~Nesting() { --reader_.depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    ModuleReader& reader_;
};

} // namespace

// Declarations call this with allocate alone, definitions with fill alone, nested instances with
// both. The flags also decide which bytes are consumed, so a wrong pair would leave the reader out
// of step with the stream.
void fqReadInstance(ModuleReader& reader, ModuleRecord* module, uint8_t tag, Value* target, bool allocate,
                    bool fill) {
    Nesting nesting(reader);
    switch (tag) {
    case kInstanceReference:
        // A reference has no head, so the declaration pass reads nothing for it. It is resolved
        // when filling, when every declared object already has its slot.
        if (fill) {
            Value value = fqReadSlot(reader, module);
            if (value.tag == kTagVariable) fqReadMismatch(reader);
            *target = value;
        }
        return;
    case kInstanceRecord:
        readRecord(reader, module, target, allocate, fill);
        return;
    case kInstanceArray:
        readArray(reader, module, target, allocate, fill);
        return;
    // None, false and true have neither head nor body. Both passes store the same constant and
    // read nothing after the tag.
    case kInstanceNone:
        *target = gqVoid;
        return;
    case kInstanceFalse:
        *target = gqFalse;
        return;
    case kInstanceTrue:
        *target = gqTrue;
        return;
    case kInstanceCharacter:
    case kInstanceInteger:
    case kInstanceRational:
    case kInstanceReal: {
        // Tag 40 gives kTagCharacter and tag 42 gives kTagCharacter + 2, so the value tags must
        // follow the order of the instance tags.
        int32_t valueTag = kTagCharacter + (tag - kInstanceCharacter);
        // The head and the body each carry the payload; the last one read counts.
        if (allocate) *target = makeValue(valueTag, static_cast<uint32_t>(fqReadS4(reader)));
        if (fill) *target = makeValue(valueTag, static_cast<uint32_t>(fqReadS4(reader)));
        return;
    }
    case kInstanceString:
        readString(reader, module, target, allocate, fill);
        return;
    default:
        break;
    }
    if (tag >= kInstanceVector && tag <= kInstanceReals) {
        readVector(reader, module, tag, target, allocate, fill);
        return;
    }
    // Operators take the tags 128 to 150: tag 130 stands for kernelMessages[2], and 151 is already
    // refused.
    if (tag >= kOperatorBase && tag < kOperatorBase + kOperatorCount) {
        *target = makeValue(kTagMessage, kernelOffset(gqKernel->kernelMessages[tag - kOperatorBase]));
        return;
    }
    fqReadMismatch(reader);
}

void fqReadObjectDeclarations(ModuleReader& reader, ModuleRecord* module) {
    fqReadTag(reader, kObjects);
    uint16_t count = fqReadU2(reader);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kObject);
        int8_t level = fqReadS1(reader);
        uint16_t slot = fqReadU2(reader);
        // The range test comes first because slot then indexes objectTags. A nonzero tag there
        // means an earlier entry has declared the slot.
        if (slot >= module->slotCount || reader.objectTags[slot] != 0) fqReadMismatch(reader);
        int16_t file = fqReadS2(reader);
        int16_t line = fqReadS2(reader);
        uint8_t length = fqReadU1(reader);
        char* name = fqCreateNoName();
        if (length != 0) {
            char text[256];
            fqRead1s(reader, text, length);
            text[length] = 0;
            // A length of 255 and the added NUL just fill the buffer. A NUL inside the name would
            // cut it short unseen, so the lengths are compared.
            if (std::strlen(text) != length) fqReadMismatch(reader);
            name = fqCreateName(text);
        }
        fqCreateObject(name, module, level, file, line, slot);
        uint8_t tag = fqReadU1(reader);
        // Tag 0 marks an undeclared slot in objectTags, so no instance may use it.
        if (tag == 0) fqReadMismatch(reader);
        reader.objectTags[slot] = tag;
        // The slot gets a defined value first, since a reference instance writes nothing in this
        // pass.
        module->references[slot] = gqVoid;
        fqReadInstance(reader, module, tag, &module->references[slot], true, false);
    }
}

// Must run after fqReadObjectDeclarations on the same reader, which leaves the objects in
// module->references and their tags in objectTags.
void fqReadObjectDefinitions(ModuleReader& reader, ModuleRecord* module) {
    fqReadTag(reader, kObjects);
    uint16_t count = fqReadU2(reader);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kObject);
        uint16_t slot = fqReadU2(reader);
        if (slot >= module->slotCount || reader.objectTags[slot] == 0) fqReadMismatch(reader);
        uint8_t tag = fqReadU1(reader);
        // The tag decides how the body is laid out, so an object declared as a string (44) cannot
        // be filled as an array (36).
        if (tag != reader.objectTags[slot]) fqReadMismatch(reader);
        fqReadInstance(reader, module, tag, &module->references[slot], false, true);
    }
}

} // namespace qel
