// Building the values of a module's objects: records, arrays, strings, vectors and
// constants, in the kernel heap or, for a document, in the linking machine's heap.
//
// Objects are linked in two passes: the first allocates every object's own data so that
// every object has its value, the second fills the data in, so objects may refer to one
// another in any order.

#include <cstring>

#include "linker_internal.h"
#include "memory/chunks_internal.h"
#include "qel/heap.h"
#include "qel/names.h"

using namespace qel;

namespace {

// Gives up the kernel's chunk lock around an allocation in a machine heap, which may take
// that lock itself; the same holder takes it back on every exit.
class ChunkLockRelease {
  public:
    ChunkLockRelease() : holder(gqChunkMachine) {
        if (holder != nullptr) fqUnlockChunk(holder);
    }
    ~ChunkLockRelease() {
        if (holder != nullptr) fqLockChunk(holder);
    }
    ChunkLockRelease(const ChunkLockRelease&) = delete;
    ChunkLockRelease& operator=(const ChunkLockRelease&) = delete;

  private:
    Machine* holder;
};

// A zero-filled heap object of size data bytes: a heap Value.
Value allocate(Machine* machine, uint32_t size, ClassRecord* objectClass) {
    void* data;
    if (machine != nullptr) {
        ChunkLockRelease release;
        data = fqAllocateMachineHeap(machine, size, objectClass);
    } else {
        data = fqAllocateKernelHeap(size, objectClass);
    }
    return makeValue(kTagObject, kernelOffset(data));
}

template <typename T> T* dataOfValue(const Value* value) {
    return kernelPointer<T>(value->payload);
}

bool heapValue(const Value* value) {
    return value->tag == kTagObject && value->payload != 0;
}

// The object entry of this module that an alias instance (object a is b;) names, or null.
ParseNode* aliasedObject(const ParseNode* reference) {
    const SymbolRecord* symbol = nodeSymbol(reference);
    ParseNode* entity = symbol != nullptr ? symbolEntity(symbol) : nullptr;
    if (entity == nullptr || entity->kind != NodeKind::ObjectEntry || entity->count < 3) return nullptr;
    ParseNode* instance = childAt(entity, 2);
    return instance != nullptr && instance->kind == NodeKind::SlotReference ? entity : nullptr;
}

// The value a slot reference denotes. Aliases of aliases are followed to the object
// that has a value of its own, whatever the order the objects are filled in.
void fillReference(ModuleRecord* module, ParseNode* node, Value* destination) {
    ParseNode* target = node;
    uint32_t steps = 0;
    while (ParseNode* alias = aliasedObject(target)) {
        if (++steps > module->slotCount) { // more aliases than slots: a cycle
            fqReportParserError(nullptr, "%s is an alias of itself", nameOf(node));
            return;
        }
        target = childAt(alias, 2);
    }
    Value* source = slotValue(module, target);
    if (source == nullptr) return;
    if (source->tag == kTagVariable) {
        fqReportParserError(nullptr, "%s is no message, no class, no program, no object", nameOf(target));
        return;
    }
    *destination = *source;
}

// The slot of a record of owner that holds field message, or -1.
int32_t fieldSlot(const ClassRecord* owner, const MessageRecord* message) {
    int32_t column = message->fieldColumn;
    if (column < 0 || column > owner->topFieldColumn || owner->fieldMap == nullptr) return -1;
    uint16_t slot = owner->fieldMap[column];
    if (slot == kFreeFieldSlot || slot >= owner->fieldSlots) return -1;
    const FieldEntry* field = owner->slotTable[slot];
    return field != nullptr && field->message == message ? slot : -1;
}

void allocateRecord(ModuleRecord* module, ParseNode* node, Machine* machine, Value* destination) {
    ParseNode* name = childAt(node, 0);
    Value* type = slotValue(module, name);
    if (type == nullptr || type->tag != kTagType) {
        fqReportParserError(childAt(node, 1), "%s is no class", nameOf(name));
        return;
    }
    auto* owner = kernelPointer<ClassRecord>(type->payload);
    *destination = allocate(machine, owner->fieldSlots * static_cast<uint32_t>(sizeof(Value)), owner);
}

void fillRecord(ModuleRecord* module, ParseNode* node, Machine* machine, Value* destination) {
    if (!heapValue(destination)) return;
    ClassRecord* owner = headerOf(*destination)->objectClass;
    ParseNode* properties = childAt(node, 2);
    for (ParseNode* property = properties != nullptr ? firstChild(properties) : nullptr; property != nullptr;
         property = nextSibling(property)) {
        ParseNode* name = childAt(property, 0);
        ParseNode* line = childAt(property, 1);
        Value* field = slotValue(module, name);
        if (field == nullptr || field->tag != kTagMessage) {
            fqReportParserError(line, "%s is no message", nameOf(name));
            continue;
        }
        int32_t slot = fieldSlot(owner, kernelPointer<MessageRecord>(field->payload));
        if (slot < 0) {
            fqReportParserError(line, "%s is no field", nameOf(name));
            continue;
        }
        // Heap objects do not move during a link: a document's machine collects nothing.
        Value* slots = dataOfValue<Value>(destination);
        fqLinkInstance(module, childAt(property, 2), machine, &slots[slot], 1, 1);
    }
}

void fillArray(ModuleRecord* module, ParseNode* node, Machine* machine, Value* destination) {
    if (!heapValue(destination)) return;
    uint32_t index = 0;
    for (ParseNode* element = firstChild(node); element != nullptr; element = nextSibling(element), ++index)
        fqLinkInstance(module, element, machine, &dataOfValue<Value>(destination)[index], 1, 1);
}

void fillVector(ParseNode* node, Value* destination) {
    if (!heapValue(destination)) return;
    auto* elements = dataOfValue<uint32_t>(destination);
    uint32_t index = 0;
    for (ParseNode* element = firstChild(node); element != nullptr; element = nextSibling(element))
        elements[index++] = vectorElementValue(element);
}

ClassRecord* basicClass(int number) {
    return gqKernel->basicClasses != nullptr ? gqKernel->basicClasses[number] : nullptr;
}

} // namespace

extern "C" {

void fqLinkInstance(ModuleRecord* module, ParseNode* node, Machine* machine, Value* destination,
                    int32_t allocate, int32_t fill) {
    if (node == nullptr || destination == nullptr) return;
    NodeKind kind = node->kind;
    switch (kind) {
    case NodeKind::SlotReference:
        if (fill) fillReference(module, node, destination);
        break;
    case NodeKind::Record:
        if (allocate) allocateRecord(module, node, machine, destination);
        if (fill) fillRecord(module, node, machine, destination);
        break;
    case NodeKind::Array:
        if (allocate)
            *destination = ::allocate(machine, node->count * static_cast<uint32_t>(sizeof(Value)),
                                      basicClass(kClassArray));
        if (fill) fillArray(module, node, machine, destination);
        break;
    case NodeKind::NoneConstant:
        *destination = gqVoid;
        break;
    case NodeKind::FalseConstant:
    case NodeKind::TrueConstant:
        *destination = makeBoolean(kind == NodeKind::TrueConstant);
        break;
    case NodeKind::CharacterConstant:
    case NodeKind::IntegerConstant:
    case NodeKind::RationalConstant:
    case NodeKind::RealConstant:
        *destination = makeValue(kTagCharacter +
                                     (static_cast<int>(kind) - static_cast<int>(NodeKind::CharacterConstant)),
                                 node->payload);
        break;
    case NodeKind::StringConstant: {
        uint32_t size = stringConstantSize(node);
        if (allocate) *destination = ::allocate(machine, size, basicClass(kClassString));
        if (fill && heapValue(destination))
            std::memcpy(dataOfValue<char>(destination), nodeString(node), size);
        break;
    }
    case NodeKind::EmptyVector:
    case NodeKind::Booleans:
    case NodeKind::Characters:
    case NodeKind::Integers:
    case NodeKind::Rationals:
    case NodeKind::Reals:
        if (allocate)
            *destination = ::allocate(machine, node->count * 4u, basicClass(static_cast<int>(kind) - 32));
        if (fill) fillVector(node, destination);
        break;
    default:
        if (kind >= NodeKind::FirstOperator && kind <= NodeKind::LastOperator) {
            MessageRecord* message =
                gqKernel->kernelMessages[static_cast<int>(kind) - static_cast<int>(NodeKind::FirstOperator)];
            *destination = makeValue(kTagMessage, kernelOffset(message));
        }
        break;
    }
}

} // extern "C"
