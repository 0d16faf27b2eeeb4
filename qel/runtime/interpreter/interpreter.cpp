// The byte-code interpreter.
//
// One activation of fqDecode runs one routine and every qel routine it sends to, as far
// as kInlineDepth activations deep: a send whose method has a routine pushes an entry
// on the activation stack of that fqDecode and continues in the same dispatch loop, and
// OP_RETURN pops it and resumes the caller. Deeper sends, and sends from natives, take a
// new fqDecode. Dispatch is threaded (computed goto): every opcode handler ends by
// jumping straight to the next opcode's handler through a table of 256 labels, so
// invalid numbers land on a handler that raises. Operands are decoded inline,
// big-endian. Code was checked when it was loaded (bytecode_verifier), so operand slots,
// selectors, targets and constant lengths are trusted here; the types of values are
// checked as the opcodes use them.
//
// Each activation's frame and its do/undo handler live in its activation stack entry on
// the C++ stack of its fqDecode. A raise aimed at one of those handlers (a RaiseSignal
// exception) is caught around the dispatch loop, which drops the activations above that
// one, restores stack and frame and resumes at its undo code.

#include "qel/interpreter.h"

#include <atomic>
#include <cstring>

#include "interpreter/failure_sites.h"
#include "interpreter/interpreter_collection.h"
#include "interpreter/interpreter_operators.h"
#include "interpreter/interpreter_routine_form.h"
#include "interpreter/routine_quickening.h"
#include "model/field_slots.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/futures.h"
#include "qel/heap.h"
#include "qel/objects.h"

namespace qel {
namespace {

using interpreter::answerEquality;
using interpreter::codeWord;
using interpreter::isCountOfOne;
using interpreter::sendOperator;
using interpreter::storeValue;

// NONE, as an immediate rather than a load of gqVoid through the symbol table.
constexpr Value kVoid = {kTagNone, 0};

// Activations one fqDecode runs in its own dispatch loop before it nests another.
constexpr int kInlineDepth = 40;

// One running routine: its code, its frame and its do/undo handler.
struct Activation {
    ModuleRecord* module;
    const Value* references; // the module's reference table, read from it on entry
    uint32_t referenceCount; // its slots; 0 when it has none
    const uint8_t* block;
    const uint8_t* end;    // the end of block, kept so that a return need not decode it
    const uint8_t* resume; // the pc to continue at when the activation above returns
    const uint8_t* undo;   // undo target of the linked handler
    bool linked;           // the handler is in the machine's chain
    CallFrame frame;
    ErrorHandler handler; // filled by OP_DO when it links it
};

// The activations of one fqDecode, shared between the dispatch loop and its catcher.
// Entries are never moved: the machine's frame and handler chains point into them.
struct ActivationStack {
    Machine* machine;
    int top; // index of the activation run() starts or resumes
    Activation entries[kInlineDepth];
};

[[noreturn]] void fail(Machine* machine) {
    fqJump(machine, kRuntimeFailure);
}

// Raises from the instruction at pc of the running activation a (see raiseFrom).
[[noreturn]] inline void failAt(Machine* machine, const Activation* a, const uint8_t* pc,
                                int32_t code = kRuntimeFailure) {
    raiseFrom(machine, a, pc, code);
}

// The checks of fqOverflow, inline on the interpreter's hot path: room to push one slot
// (for the instruction at pc of a, when given; see failAt).
inline void reserveOne(Machine* machine, const Activation* a, const uint8_t* pc) {
    if (machine->stack <= machine->stackLimit) failAt(machine, a, pc);
    if (machine->stack - 1 < machine->stackLowest) machine->stackLowest = machine->stack - 1;
}

// Room to pop n slots (n > 0), or to push -n slots (n < 0).
inline void checkDrop(Machine* machine, int32_t n) {
    if (n > 0) {
        if (n > machine->stackTop - machine->stack) fail(machine);
    } else if (n < 0) {
        fqOverflow(machine, n);
    }
}

template <typename Record> Record* recordOf(Machine* machine, Value value, int32_t tag) {
    if (value.tag != tag || value.payload == 0) fail(machine);
    return kernelPointer<Record>(value.payload);
}

// Swaps a vector constant's big-endian elements into the machine's order, in place.
void nativeOrder(Machine* machine) {
    HeapHeader* header = kernelPointer<HeapHeader>(machine->accumulator.payload - sizeof(HeapHeader));
    auto* data = reinterpret_cast<uint8_t*>(header + 1);
    for (uint32_t i = 0; i + 4 <= header->dataSize; i += 4) {
        uint32_t element = readU32(data + i);
        std::memcpy(data + i, &element, 4);
    }
}

void runMethod(Machine* machine, MethodEntry* method, MessageRecord* message);

// Reference slot id of the activation's module; null when the module has no such slot.
inline const Value* referenceSlot(const Activation* a, uint16_t id) {
    return id < a->referenceCount ? &a->references[id] : nullptr;
}

// Reference slot id of the activation's module, the value fqFetch gives for the running
// frame's module, when fetching it is plain; null for shared variables and anything out of
// the ordinary, which take fqFetch.
inline const Value* plainReference(const Activation* a, uint16_t id) {
    const Value* value = referenceSlot(a, id);
    return value != nullptr && value->tag != kTagVariable ? value : nullptr;
}

// Reference id of the activation's module, when fetching it is plain and it holds a message
// with a record; NONE otherwise (fetch decides what those references give).
inline Value quickMessage(const Activation* a, uint8_t id) {
    const Value* value = referenceSlot(a, id);
    if (value == nullptr || value->tag != kTagMessage || value->payload == 0) return kVoid;
    return *value;
}

// Runs such a routine of module without an activation: the result slot, the frame, the
// argument check, the native with its balance check and the result as the dispatch
// loop would give them.
inline void runLeafRoutine(Machine* m, ModuleRecord* module, const uint8_t* start, const uint8_t* leaf) {
    if (*leaf != OP_NATIVE) {
        // An empty routine: its result slot would be pushed and popped again with nothing
        // run between, so only the room for it and the argument check remain; it answers NONE.
        reserveOne(m, nullptr, nullptr);
        const Value* slots = m->stack - 1;
        if (slots[kSlotCount].tag != kTagInteger ||
            integerOf(slots[kSlotCount]) < static_cast<int8_t>(start[1]))
            fail(m);
        storeValue(m->accumulator, kVoid);
        return;
    }
    reserveOne(m, nullptr, nullptr);
    storeValue(*--m->stack, kVoid);
    CallFrame frame{m->stack, m->frame, module};
    m->frame = &frame;
    Value* slots = frame.slots;
    if (slots[kSlotCount].tag != kTagInteger || integerOf(slots[kSlotCount]) < static_cast<int8_t>(start[1]))
        fail(m);
    if (module->dispatcher == nullptr) fail(m);
    module->dispatcher(leaf[1], m);
    if (m->stack != slots || m->frame != &frame) fail(m);
    m->frame = frame.previous;
    // The balance check above leaves the stack at the result slot.
    storeValue(m->accumulator, *m->stack++);
}

// True when owner is ancestor or inherits from it, as fqConform decides.
inline bool conforms(const ClassRecord* owner, const ClassRecord* ancestor) {
    if (owner == ancestor) return true;
    int column = ancestor->ownParentColumn;
    if (column < 0 || column > owner->topParentColumn) return false;
    const ParentEntry* entry = owner->parentTable[column];
    return entry != nullptr && entry->parent == ancestor;
}

inline const Value* fieldOf(Value object, const MessageRecord* message);

// The field message of the heap object on the stack top, as fqGet finds it; null where
// fqGet would raise.
inline const Value* fieldOnTop(const Machine* m, const MessageRecord* message) {
    if (m->stackTop - m->stack <= 0) return nullptr;
    return fieldOf(m->stack[0], message);
}

// The field message of object, as fqGet finds it; null where fqGet would raise.
inline const Value* fieldOf(Value object, const MessageRecord* message) {
    if (!isHeapObject(object) || object.payload == 0) return nullptr;
    HeapHeader* header = headerOf(object);
    const ClassRecord* owner = header->objectClass;
    if (owner == nullptr) return nullptr;
    int slot = fieldSlot(owner, message);
    if (slot < 0 || static_cast<uint32_t>(slot) >= slotCountOf(header)) return nullptr;
    return &slotsOf(header)[slot];
}

// The field that reference id of the activation's module names, of self, when fetching it
// is plain (no shared variable) and the field look-up would succeed; null otherwise.
inline const Value* selfField(const Activation* a, uint16_t id, Value self) {
    Value message = quickMessage(a, id);
    if (message.tag != kTagMessage) return nullptr;
    return fieldOf(self, kernelPointer<MessageRecord>(message.payload));
}

// Fills entry for a routine of module entered with the call slots on the stack top.
inline void enterActivation(Machine* machine, Activation* entry, ModuleRecord* module,
                            const CodeBlock* code) {
    entry->module = module;
    bool hasReferences = module != nullptr && module->references != nullptr;
    entry->references = hasReferences ? module->references : nullptr;
    entry->referenceCount = hasReferences ? module->slotCount : 0;
    entry->block = reinterpret_cast<const uint8_t*>(code);
    entry->end = entry->block + readU16(entry->block);
    entry->linked = false;
    entry->frame = CallFrame{machine->stack, machine->frame, module};
    machine->frame = &entry->frame;
}

// Hands a raise leaving the loop of s to the failure notes; catcher lies in the frame of
// the code that caught it. Around a call out of the loop, a and pc are where the running
// activation stood. In fqDecode's catcher they are null, for the raise then came from the
// loop itself, which noted where with failAt (or, for the checks of malformed code, not
// at all). Outer activations of the loop offer their sends while the failure lacks
// positions.
[[gnu::cold, gnu::noinline]] void noteLeavingRaise(ActivationStack& s, const Activation* a, const uint8_t* pc,
                                                   const RaiseSignal& signal, const void* catcher) {
    if (a == nullptr) {
        InlineRaise raised = takeInlineRaise(s.machine, signal);
        const auto* noted = static_cast<const Activation*>(raised.activation);
        if (noted >= &s.entries[0] && noted < &s.entries[kInlineDepth]) {
            a = noted;
            pc = raised.pc;
        }
    }
    if (a == nullptr) {
        noteRaiseLeaving(s.machine, signal, catcher, nullptr, nullptr, nullptr);
        return;
    }
    // Between a send's `pc = start` and the entry of its activation, pc already stands at
    // the start of the routine entered, which may be a's own: a point the loop never
    // raises at otherwise, since every instruction moves pc past its opcode first.
    if (pc != nullptr && (pc < a->block || pc > a->end || pc == routineStart(a->block))) pc = a->resume;
    bool unplaced = noteRaiseLeaving(s.machine, signal, catcher, a->module, a->block, pc);
    for (const Activation* outer = a - 1; unplaced && outer >= s.entries; --outer)
        unplaced = positionRaise(outer->module, outer->block, outer->resume);
}

// Runs activation s.top of s from pc until the bottom one returns; raises leave by
// exception. The noting form (while a developer tool listens for failures) catches the
// raises of its calls out to note where it stood, and throws them on: catchers make every
// raise unwind further, so the plain form has none.
template <bool Noting> void run(ActivationStack& s, const uint8_t* pc) {
    static void* const dispatch[256] = {
#define QEL_OPCODE_LABELS
#include "interpreter/interpreter_labels.inc"
#undef QEL_OPCODE_LABELS
    };
    Machine* const m = s.machine;
    Activation* a = &s.entries[s.top];
    const uint8_t* block = a->block;
    const uint8_t* end = a->end;
    Value* slots = a->frame.slots;
    const MethodEntry* method = nullptr;
    MessageRecord* message = nullptr;
    ClassRecord* unnoted = nullptr; // a class whose `@` note a quick handler found missing
    // The accumulator lives in this local while the loop runs, where the compiler keeps it
    // in registers. The machine's copy is written (whole) before every call that may read
    // it, collect or run code (SYNCED), and read back after. A raise leaves the machine's
    // copy as last written: undo code sets the accumulator before it reads it.
    Value acc = m->accumulator;

    // A call out of the loop. In the noting form a raise from it tells the failure notes
    // where the loop stood on its way out, and goes on unchanged. Only calls out are
    // covered: a catcher around the whole loop would cost its every send registers and moves.
#define SYNCED(...)                                                                                          \
    do {                                                                                                     \
        storeValue(m->accumulator, acc);                                                                     \
        if constexpr (Noting) {                                                                              \
            try {                                                                                            \
                __VA_ARGS__;                                                                                 \
            } catch (const RaiseSignal& signal) {                                                            \
                char here;                                                                                   \
                noteLeavingRaise(s, a, pc, signal, &here);                                                   \
                throw;                                                                                       \
            }                                                                                                \
        } else {                                                                                             \
            __VA_ARGS__;                                                                                     \
        }                                                                                                    \
        acc = m->accumulator;                                                                                \
    } while (0)
#define FETCH(ID)                                                                                            \
    do {                                                                                                     \
        const Value* reference = plainReference(a, ID);                                                      \
        if (reference != nullptr)                                                                            \
            acc = *reference;                                                                                \
        else                                                                                                 \
            SYNCED(fqFetch(m, ID));                                                                          \
    } while (0)
#define NEXT                                                                                                 \
    do {                                                                                                     \
        uint8_t nextOp = pc[0];                                                                              \
        pc += 1;                                                                                             \
        goto* dispatch[nextOp];                                                                              \
    } while (0)
#define U8 (pc[0])
#define U16 (readU16(pc))
#define S8 (static_cast<int8_t>(pc[0]))

    NEXT;

op_invalid:
    fail(m);
op_nop:
    NEXT;
op_skip_long:
op_jump_long:
    pc = block + U16;
    NEXT;
op_skip:
op_jump:
    pc = block + U8;
    NEXT;
op_debug_long:
    pc += 2;
    goto skip_debug;
op_debug:
    pc += 1;
skip_debug:
    // Source marks come in runs (a file and a line): step over the rest without dispatching.
    pc = skipDebugMarks(pc);
    NEXT;
op_arguments:
    // Too few arguments: the send into the routine failed.
    if (slots[kSlotCount].tag != kTagInteger || integerOf(slots[kSlotCount]) < S8) failAt(m, a, nullptr);
    pc += 1;
    NEXT;
op_fetch_long : {
    uint16_t id = U16;
    pc += 2;
    FETCH(id);
    NEXT;
}
op_fetch : {
    uint16_t id = U8;
    pc += 1;
    FETCH(id);
    // A fetched message is most often sent at once.
    if (*pc == OP_CALL) {
        pc += 1;
        goto op_call;
    }
    NEXT;
}
op_share_long:
    SYNCED(fqShare(m, U16));
    pc += 2;
    NEXT;
op_share:
    SYNCED(fqShare(m, U8));
    pc += 1;
    NEXT;
op_store_long:
    SYNCED(fqStore(m, U16));
    pc += 2;
    NEXT;
op_store:
    SYNCED(fqStore(m, U8));
    pc += 1;
    NEXT;
op_array:
    if (acc.tag != kTagInteger) fail(m);
    SYNCED(fqCreateArray(m, integerOf(acc), m->stack));
    NEXT;
op_call:
    message = recordOf<MessageRecord>(m, acc, kTagMessage);
call_message : {
    // The look-up of fqCall, inline; anything it would refuse takes fqLookupMethod, which raises.
    const ClassRecord* owner = m->stackTop - m->stack > 0 ? receiverClass(m->stack[0]) : nullptr;
    method = owner != nullptr ? methodFor(owner, message) : nullptr;
    if (method == nullptr) SYNCED(method = fqLookupMethod(m, message));
    goto enter_method;
}
enter_method:
    // runMethod and fqDecode, inline: push the result slot and enter the routine.
    if (method->code == nullptr) fail(m);
    if (a == &s.entries[kInlineDepth - 1]) {
        SYNCED(runMethod(m, const_cast<MethodEntry*>(method), nullptr));
        NEXT;
    }
    {
        const auto* code = reinterpret_cast<const uint8_t*>(method->code);
        uint32_t form = routineFormOf(method);
        const uint8_t* start = code + (form & kFormStart);
        if ((form & kFormCollection) != 0) {
            Value answer;
            if (answerCollectionSend(m, method, static_cast<CollectionSend>(form >> kFormCollectionShift & 3),
                                     answer)) {
                acc = answer;
                NEXT;
            }
        }
        if ((form & kFormLeaf) != 0 && method->owner->module != nullptr) {
            SYNCED(runLeafRoutine(m, method->owner->module, start, code + ((form & kFormLeaf) >> 16)));
            NEXT;
        }
        a->resume = pc;
        pc = start;
    }
    reserveOne(m, a, pc);
    storeValue(*--m->stack, kVoid);
    enterActivation(m, a + 1, method->owner->module, method->code);
    a += 1;
    block = a->block;
    end = a->end;
    slots = a->frame.slots;
    if (*pc == OP_ARGUMENTS) {
        pc += 1;
        goto op_arguments;
    }
    NEXT;
op_conform : {
    // fqConform, inline where the receiver's class is at hand; anything else takes it.
    auto* ancestor = recordOf<ClassRecord>(m, acc, kTagType);
    const ClassRecord* owner = m->stackTop - m->stack > 0 ? receiverClass(m->stack[0]) : nullptr;
    if (owner != nullptr)
        acc = conforms(owner, ancestor) ? gqTrue : gqFalse;
    else
        SYNCED(fqConform(m, ancestor));
    NEXT;
}
op_create:
    SYNCED(fqCreateRecord(m, recordOf<ClassRecord>(m, acc, kTagType)));
    NEXT;
op_evaluate:
    if (acc.tag == kTagFuture) SYNCED(fqEvaluateFuture(m, acc));
    NEXT;
op_get : {
    auto* message = recordOf<MessageRecord>(m, acc, kTagMessage);
    const Value* field = fieldOnTop(m, message);
    if (field == nullptr) {
        SYNCED(fqGet(m, message));
        NEXT;
    }
    acc = *field;
    // The object is dropped next; the stack holds it, so the drop cannot fail.
    if (pc[0] == OP_DROP && pc[1] == 1) {
        m->stack += 1;
        pc += 2;
    }
    NEXT;
}
op_put : {
    // fqPut, inline for a field of an object in a machine heap: nothing but the store.
    auto* message = recordOf<MessageRecord>(m, acc, kTagMessage);
    if (m->stackTop - m->stack > 1) {
        const Value* field = fieldOnTop(m, message);
        if (field != nullptr && headerOf(m->stack[0])->permanent == 0) {
            *const_cast<Value*>(field) = m->stack[1];
            // The object and the value are dropped next; both are on the stack.
            if (pc[0] == OP_DROP && pc[1] == 2) {
                m->stack += 2;
                pc += 2;
            }
            NEXT;
        }
    }
    SYNCED(fqPut(m, message));
    NEXT;
}
op_recall : {
    auto* ancestor = recordOf<ClassRecord>(m, m->scratch, kTagType);
    SYNCED(method = fqLookupInheritedMethod(m, ancestor, recordOf<MessageRecord>(m, acc, kTagMessage)));
    goto enter_method;
}
op_supply:
    SYNCED(fqSupply(m, recordOf<MessageRecord>(m, acc, kTagMessage)));
    NEXT;
op_run:
    SYNCED(fqThread(m, recordOf<ProgramRecord>(m, acc, kTagMachine)));
    NEXT;
op_load_slot:
    acc = slots[S8];
    pc += 1;
    NEXT;
op_count:
    acc = slots[kSlotCount];
    NEXT;
op_argument : {
    Value index = acc;
    if (index.tag != kTagInteger || integerOf(index) < 1 || integerOf(index) > integerOf(slots[kSlotCount]))
        failAt(m, a, pc);
    acc = slots[integerOf(index) + 2];
    NEXT;
}
op_load_program:
    acc = m->programRegister;
    NEXT;
op_self:
    acc = slots[kSlotSelf];
    // self.FIELD: "self; push; fetch k; get; drop 1" reads the field without the pushes.
    if (end - pc >= 6 && (codeWord(pc) & 0xFF00FFFF) == codeWord(OP_PUSH, OP_FETCH, 0, OP_GET) &&
        pc[4] == OP_DROP && pc[5] == 1 && m->stack > m->stackLimit) {
        const Value* field = selfField(a, pc[2], slots[kSlotSelf]);
        if (field != nullptr) {
            if (m->stack - 1 < m->stackLowest) m->stackLowest = m->stack - 1;
            acc = *field;
            pc += 6;
        }
    }
    NEXT;
op_save_slot:
    slots[S8] = acc;
    pc += 1;
    NEXT;
op_save_program:
    m->programRegister = acc;
    NEXT;
op_small_integer:
    acc = makeInteger(S8);
    pc += 1;
    NEXT;
op_count_plus:
    acc = makeInteger(integerOf(slots[kSlotCount]) + S8);
    pc += 1;
    NEXT;
op_drop:
    checkDrop(m, S8);
    m->stack += S8;
    pc += 1;
    NEXT;
op_drop_count : {
    auto k = static_cast<int16_t>((slots[kSlotCount].payload & 0xFFFF) + S8);
    checkDrop(m, k);
    m->stack += k;
    pc += 1;
    NEXT;
}
op_push:
    reserveOne(m, a, pc);
    *--m->stack = acc;
    NEXT;
op_push_extra : {
    auto k = static_cast<int16_t>((slots[kSlotCount].payload & 0xFFFF) + S8);
    if (k < 0) fail(m);
    fqOverflow(m, -k);
    m->stack -= k;
    std::memmove(m->stack, slots + (3 - S8), static_cast<size_t>(k) * sizeof(Value));
    pc += 1;
    NEXT;
}
op_pop_scratch:
    m->scratch = *m->stack++;
    NEXT;
op_do_long:
    a->undo = block + U16;
    pc += 2;
    goto link_handler;
op_do:
    a->undo = block + U8;
    pc += 1;
link_handler:
    // A redo inside the body reaches here with the handler still linked: never link it twice.
    if (!a->linked) {
        fqLinkHandler(m, &a->handler);
        a->linked = true;
    }
    NEXT;
op_raise:
    failAt(m, a, pc, m->error);
op_done:
    if (!a->linked) fail(m);
    fqUnlinkHandler(m, &a->handler);
    a->linked = false;
    NEXT;
op_fail:
    fail(m);
op_clear:
    m->error = 0;
    NEXT;
op_jump_true_long:
    if (acc.tag != kTagBoolean) failAt(m, a, pc);
    pc = acc.payload != 0 ? block + U16 : pc + 2;
    NEXT;
op_jump_true:
    if (acc.tag != kTagBoolean) failAt(m, a, pc);
    pc = acc.payload != 0 ? block + U8 : pc + 1;
    NEXT;
op_jump_false_long:
    if (acc.tag != kTagBoolean) failAt(m, a, pc);
    pc = acc.payload == 0 ? block + U16 : pc + 2;
    NEXT;
op_jump_false:
    if (acc.tag != kTagBoolean) failAt(m, a, pc);
    pc = acc.payload == 0 ? block + U8 : pc + 1;
    NEXT;
op_return:
    if (a->linked) {
        // Leaving with the handler linked would leave a dangling handler in the chain.
        fqUnlinkHandler(m, &a->handler);
        a->linked = false;
        fail(m);
    }
    if (m->stack != slots || m->frame != &a->frame) fail(m);
    m->frame = a->frame.previous;
    if (a == &s.entries[0]) {
        m->accumulator = acc;
        return;
    }
    // Back in the caller: runMethod's end, inline (the stack is at the result slot, checked above).
    a -= 1;
    block = a->block;
    end = a->end;
    slots = a->frame.slots;
    pc = a->resume;
    acc = *m->stack++;
    // The caller drops the call slots next.
    if (*pc == OP_DROP) {
        pc += 1;
        goto op_drop;
    }
    NEXT;
op_native_long:
    if (a->module->dispatcher == nullptr) fail(m);
    SYNCED(a->module->dispatcher(U16, m));
    pc += 2;
    goto native_balance;
op_native:
    if (a->module->dispatcher == nullptr) fail(m);
    SYNCED(a->module->dispatcher(U8, m));
    pc += 1;
native_balance:
    if (m->stack != slots || m->frame != &a->frame) fail(m);
    NEXT;
op_none:
    acc = kVoid;
    NEXT;
op_false:
    acc = gqFalse;
    NEXT;
op_true:
    acc = gqTrue;
    NEXT;
op_character:
op_integer:
op_rational:
op_real:
    acc = makeValue(pc[-1] - OP_CHARACTER + kTagCharacter, readU32(pc));
    pc += 4;
    NEXT;
op_string_long : {
    uint16_t length = U16;
    SYNCED(fqCreateString(m, length - 1, reinterpret_cast<const char*>(pc + 2)));
    pc += 2 + length;
    NEXT;
}
op_string : {
    uint8_t length = U8;
    SYNCED(fqCreateString(m, length - 1, reinterpret_cast<const char*>(pc + 1)));
    pc += 1 + length;
    NEXT;
}
op_vector_long : {
    int basic = kClassVector + (pc[-1] - OP_VECTOR_LONG) / 2;
    uint16_t size = U16;
    SYNCED(fqCreateVector(m, gqKernel->basicClasses[basic], size, pc + 2); nativeOrder(m));
    pc += 2 + size;
    NEXT;
}
op_vector : {
    int basic = kClassVector + (pc[-1] - OP_VECTOR) / 2;
    uint8_t size = U8;
    SYNCED(fqCreateVector(m, gqKernel->basicClasses[basic], size, pc + 1); nativeOrder(m));
    pc += 1 + size;
    NEXT;
}
op_operator : {
    unsigned index = pc[-1] - OP_BINARY_PLUS;
    MessageRecord* message = gqKernel->kernelMessages[index];
    if (message == nullptr) fail(m);
    acc = makeValue(kTagMessage, kernelOffset(message));
    // An operator is almost always sent at once: answer INTEGER operators and = / <>
    // inline, and send the others without a dispatch of the call.
    if (*pc == OP_CALL) {
        ++pc;
        Value answer;
        if (sendOperator(m, index, answer, a, pc)) {
            acc = answer;
            NEXT;
        }
        goto op_call;
    }
    NEXT;
}

#include "interpreter/interpreter_quick_handlers.inc"
quick_self_fallback:
    acc = slots[kSlotSelf];
    NEXT;
quick_push_fallback:
    goto op_push;
quick_load_fallback:
    goto op_load_slot;
quick_integer_fallback:
    acc = makeValue(kTagInteger, readU32(pc));
    pc += 4;
    NEXT;

#undef SYNCED
#undef FETCH
#undef NEXT
#undef U8
#undef U16
#undef S8
}

// Pushes the result slot, runs the method's routine in its owner's module and pops the
// result into the accumulator.
void runMethod(Machine* machine, MethodEntry* method, MessageRecord* message) {
    if (method->code == nullptr) fail(machine);
    reserveOne(machine, nullptr, nullptr);
    *--machine->stack = gqVoid;
    fqDecode(machine, method->owner->module, method->owner, message, method->code);
    checkDrop(machine, 1);
    storeValue(machine->accumulator, *machine->stack++);
}

} // namespace
} // namespace qel

using namespace qel;

extern "C" {

void fqDecode(Machine* machine, ModuleRecord* module, ClassRecord*, MessageRecord*, const CodeBlock* code) {
    ActivationStack s;
    s.machine = machine;
    s.top = 0;
    enterActivation(machine, &s.entries[0], module, code);
    const uint8_t* pc = s.entries[0].block + 2;
    for (;;) {
        try {
            if (failureSitesWanted())
                run<true>(s, pc);
            else
                run<false>(s, pc);
            return;
        } catch (const RaiseSignal& signal) {
            char here;
            if (failureSitesWanted()) noteLeavingRaise(s, nullptr, nullptr, signal, &here);
            // Only an activation whose handler is linked can be the target, and no
            // activation above it has one linked (its handler would be the innermost); the
            // dispatch loop does not note which activation runs, so every entry is looked at.
            int target = kInlineDepth - 1;
            while (target >= 0 && signal.handler != &s.entries[target].handler)
                target -= 1;
            if (target < 0 || !s.entries[target].linked) throw;
            if (failureSitesWanted()) forgetCaughtRaise();
            // fqJump already unlinked the handler; drop the activations above and
            // resume at the undo code.
            Activation& a = s.entries[target];
            s.top = target;
            a.linked = false;
            fqRestoreHandler(machine, &a.handler);
            pc = a.undo;
        }
    }
}

void fqCall(Machine* machine, MessageRecord* message) {
    runMethod(machine, fqLookupMethod(machine, message), message);
}

void fqRecall(Machine* machine, ClassRecord* ancestor, MessageRecord* message) {
    runMethod(machine, fqLookupInheritedMethod(machine, ancestor, message), message);
}

void fqCallID(Machine* machine, uint16_t messageId) {
    fqFromMessage(machine, messageId);
    fqCall(machine, kernelPointer<MessageRecord>(machine->accumulator.payload));
}

void fqRecallID(Machine* machine, uint16_t classId, uint16_t messageId) {
    fqFromType(machine, classId);
    machine->scratch = machine->accumulator;
    fqFromMessage(machine, messageId);
    auto* ancestor = kernelPointer<ClassRecord>(machine->scratch.payload);
    machine->scratch = gqVoid;
    fqRecall(machine, ancestor, kernelPointer<MessageRecord>(machine->accumulator.payload));
}

} // extern "C"
