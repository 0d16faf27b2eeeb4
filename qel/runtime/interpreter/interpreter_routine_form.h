// The form of a method's routine, noted once in its MethodEntry: where its work starts
// past the source marks, whether it is a leaf that only calls a native (or only returns),
// and which of the KERNEL COLLECTION's indexing methods it is.
#pragma once

#include <atomic>
#include <cstdint>

#include "interpreter/interpreter_epoch.h"
#include "interpreter/opcodes.h"
#include "qel/module.h"
#include "qel/names.h"
#include "qel/records.h"

extern "C" __attribute__((weak)) void KERNELMain(uint16_t selector, qel::Machine* machine);

namespace qel {

constexpr const char* kAtName = "binary @";

// Which COLLECTION method a method entry is, for the interpreter's note of its routine.
enum class CollectionSend : uint8_t { none, at, getAt, putAt };

// The KERNEL's COLLECTION method that method is, or none. Only the KERNEL module built
// with this library (its dispatcher is this library's KERNELMain) qualifies. Names
// compare without case; an operator's message is named after its declaration.
inline CollectionSend kernelCollectionSend(const MethodEntry* method) {
    const ClassRecord* owner = method->owner;
    if (KERNELMain == nullptr || owner == nullptr || owner->module == nullptr ||
        owner->module->dispatcher != KERNELMain || fqCompareName(owner->name, "COLLECTION") != 0)
        return CollectionSend::none;
    const char* name = method->message->name;
    if (fqCompareName(name, kAtName) == 0) return CollectionSend::at;
    if (fqCompareName(name, "GetAt") == 0) return CollectionSend::getAt;
    if (fqCompareName(name, "PutAt") == 0) return CollectionSend::putAt;
    return CollectionSend::none;
}

// True for the opcodes of source file and line marks.
inline bool isDebugMark(uint8_t opcode) {
    return opcode >= OP_FILE_LONG && opcode <= OP_LINE;
}

// The first instruction after the marks at pc (a routine ends in OP_RETURN, so they end).
inline const uint8_t* skipDebugMarks(const uint8_t* pc) {
    while (isDebugMark(*pc))
        pc += *pc == OP_FILE || *pc == OP_LINE ? 2 : 3;
    return pc;
}

// Where the routine's work begins: behind the skip over its data and the source marks,
// whose running changes nothing else.
inline const uint8_t* routineStart(const uint8_t* block) {
    const uint8_t* pc = block + 2;
    if (*pc == OP_SKIP_LONG) pc = block + readU16(pc + 1);
    return skipDebugMarks(pc);
}

// The OP_NATIVE (or, with no native, the OP_RETURN) of a routine that from start is
// nothing but "arguments n; native k; return", the routine of every method that is a
// native, or "arguments n; return", the routine of an empty method; null for others.
inline const uint8_t* leafRoutine(const uint8_t* start) {
    if (*start != OP_ARGUMENTS) return nullptr;
    const uint8_t* pc = skipDebugMarks(start + 2);
    if (*pc == OP_RETURN) return pc;
    if (*pc != OP_NATIVE || *skipDebugMarks(pc + 2) != OP_RETURN) return nullptr;
    return pc;
}

// A method's routineForm: known, the KERNEL COLLECTION send it is (answered in place
// when it can be, see interpreter_collection.h), the offset of the OP_NATIVE or OP_RETURN
// of a leaf routine (0 for any other routine, or one too far in), and the offset of the
// routine's start.
constexpr uint32_t kFormKnown = 0x80000000;
constexpr uint32_t kFormCollection = 0x60000000; // a CollectionSend other than none
constexpr int kFormCollectionShift = 29;
constexpr uint32_t kFormLeaf = 0x1FFF0000;
constexpr uint32_t kFormStart = 0x0000FFFF;

// Works out and notes the form of method's routine; its code never changes, so machines
// that race here note the same word.
[[gnu::noinline]] inline uint32_t noteRoutineForm(MethodEntry* method) {
    const auto* code = reinterpret_cast<const uint8_t*>(method->code);
    const uint8_t* start = routineStart(code);
    const uint8_t* leaf = leafRoutine(start);
    auto leafOffset = static_cast<uint32_t>(leaf != nullptr ? leaf - code : 0);
    uint32_t form = kFormKnown | static_cast<uint32_t>(start - code);
    if (leafOffset <= kFormLeaf >> 16) form |= leafOffset << 16;
    form |= static_cast<uint32_t>(kernelCollectionSend(method)) << kFormCollectionShift;
    std::atomic_ref<uint32_t>(method->routineForm).store(form, std::memory_order_relaxed);
    return form;
}

// The noted form of method's routine.
inline uint32_t routineFormOf(const MethodEntry* method) {
    uint32_t form = relaxedLoad(method->routineForm);
    return form != 0 ? form : noteRoutineForm(const_cast<MethodEntry*>(method));
}

} // namespace qel
