// Proof that INTEGER's operator methods are the KERNEL's own natives (see
// operator_fast_path.h): a method qualifies when INTEGER owns it, its module's natives
// dispatcher is the KERNEL's, and its routine is nothing but the call of the native the
// KERNEL's natives table holds for that operator at a fixed selector.

#include "interpreter/operator_fast_path.h"

#include <array>

#include "qel/module.h"

extern "C" __attribute__((weak)) void KERNELMain(uint16_t selector, qel::Machine* machine);

namespace qel {

ProvedOperator gqProvedIntegerOperators[kKernelMessageCount];
std::atomic<uint64_t> gqClassEpoch{1};
std::atomic<uint32_t> gqProvedIntegerMask{0};

namespace {

// Steps over source file and line marks, which a kernel built for debugging carries.
const uint8_t* skipDebugMarks(const uint8_t* pc, const uint8_t* end) {
    while (pc < end && (*pc == OP_FILE || *pc == OP_LINE || *pc == OP_FILE_LONG || *pc == OP_LINE_LONG))
        pc += (*pc == OP_FILE || *pc == OP_LINE) ? 2 : 3;
    return pc;
}

} // namespace

int nativeSelectorOf(const CodeBlock* code) {
    const auto* block = reinterpret_cast<const uint8_t*>(code);
    uint16_t length = readU16(block);
    const uint8_t* end = block + length;
    const uint8_t* pc = block + 2;
    if (length < 3) return -1;
    if (*pc == OP_SKIP_LONG && pc + 3 <= end)
        pc = block + readU16(pc + 1);
    else if (*pc == OP_SKIP && pc + 2 <= end)
        pc = block + pc[1];
    pc = skipDebugMarks(pc, end);
    if (pc + 2 > end || *pc != OP_ARGUMENTS) return -1;
    pc = skipDebugMarks(pc + 2, end);
    int selector = -1;
    if (pc + 2 <= end && *pc == OP_NATIVE) {
        selector = pc[1];
        pc += 2;
    } else if (pc + 3 <= end && *pc == OP_NATIVE_LONG) {
        selector = readU16(pc + 1);
        pc += 3;
    }
    pc = skipDebugMarks(pc, end);
    if (pc >= end || *pc != OP_RETURN) return -1;
    return selector;
}

bool isKernelIntegerOperator(const MethodEntry* method, unsigned index) {
    if (index >= kIntegerNatives.size() || KERNELMain == nullptr) return false;
    const ClassRecord* owner = method->owner;
    if (owner == nullptr || owner != gqKernel->basicClasses[kTagInteger] || owner->module == nullptr ||
        owner->module->dispatcher != KERNELMain || method->code == nullptr)
        return false;
    if (nativeSelectorOf(method->code) != kIntegerNatives[index].selector) return false;
    gqProvedIntegerOperators[index].method.store(method, std::memory_order_relaxed);
    gqProvedIntegerOperators[index].code.store(method->code, std::memory_order_relaxed);
    return true;
}

bool proveIntegerOperator(unsigned index) {
    MessageRecord* message = index < kKernelMessageCount ? gqKernel->kernelMessages[index] : nullptr;
    const MethodEntry* method = message != nullptr ? integerMethod(message) : nullptr;
    if (method == nullptr) return false;
    ProvedOperator& proved = gqProvedIntegerOperators[index];
    if ((method != proved.method.load(std::memory_order_relaxed) ||
         method->code != proved.code.load(std::memory_order_relaxed)) &&
        !isKernelIntegerOperator(method, index))
        return false;
    gqProvedIntegerMask.fetch_or(1u << index, std::memory_order_relaxed);
    return true;
}

} // namespace qel
