// Proof that a class's `=` and `<>` are still the KERNEL's (see equality_fast_path.h):
// ANY's routine must be exactly "answer self.Inner(other)" in the KERNEL module, and the
// class's method for Inner the KERNEL native that compares by value.

#include "interpreter/equality_fast_path.h"

#include <initializer_list>

#include "interpreter/operator_fast_path.h"
#include "interpreter/routine_quickening.h"
#include "qel/address_space.h"
#include "qel/module.h"

extern "C" __attribute__((weak)) void KERNELMain(uint16_t selector, qel::Machine* machine);

namespace qel {

namespace {

constexpr int kAnyEqualSelector = 19;
constexpr int kAnyNotEqualSelector = 20;
constexpr int kNoneEqualSelector = 216;
constexpr int kNoneNotEqualSelector = 217;

// Reads the instructions of a routine one by one, stepping over file and line marks.
class RoutineReader {
  public:
    explicit RoutineReader(const CodeBlock* code)
        : block_(reinterpret_cast<const uint8_t*>(code)), end_(block_ + readU16(block_)), pc_(block_ + 2) {
        if (pc_ + 3 <= end_ && *pc_ == OP_SKIP_LONG) pc_ = block_ + readU16(pc_ + 1);
    }
    // True when the next instruction is op followed by the given operand bytes.
    bool take(uint8_t op, std::initializer_list<uint8_t> operand = {}) {
        skipMarks();
        if (pc_ + 1 + operand.size() > end_ || plainOpcode(*pc_) != op) return false;
        const uint8_t* at = pc_ + 1;
        for (uint8_t byte : operand)
            if (*at++ != byte) return false;
        pc_ = at;
        return true;
    }
    // The reference slot of the next OP_FETCH or OP_FETCH_LONG, or -1.
    int takeFetch() {
        skipMarks();
        if (pc_ + 2 <= end_ && *pc_ == OP_FETCH) {
            pc_ += 2;
            return pc_[-1];
        }
        if (pc_ + 3 <= end_ && *pc_ == OP_FETCH_LONG) {
            pc_ += 3;
            return readU16(pc_ - 2);
        }
        return -1;
    }

  private:
    void skipMarks() {
        while (pc_ < end_ &&
               (*pc_ == OP_FILE || *pc_ == OP_LINE || *pc_ == OP_FILE_LONG || *pc_ == OP_LINE_LONG))
            pc_ += (*pc_ == OP_FILE || *pc_ == OP_LINE) ? 2 : 3;
    }
    const uint8_t* block_;
    const uint8_t* end_;
    const uint8_t* pc_;
};

// True when method is owned by a class of the KERNEL module and has a routine.
bool isKernelMethod(const MethodEntry* method) {
    return KERNELMain != nullptr && method->owner != nullptr && method->owner->module != nullptr &&
           method->owner->module->dispatcher == KERNELMain && method->code != nullptr;
}

// The message that method's routine sends to self with its one argument, answering what
// that send answers; null for any other routine.
MessageRecord* forwardedMessage(const MethodEntry* method) {
    RoutineReader reader(method->code);
    if (!reader.take(OP_ARGUMENTS, {1}) || !reader.take(OP_LOAD_SLOT, {3}) || !reader.take(OP_PUSH) ||
        !reader.take(OP_SMALL_INTEGER, {1}) || !reader.take(OP_PUSH) || !reader.take(OP_SELF) ||
        !reader.take(OP_PUSH))
        return nullptr;
    int reference = reader.takeFetch();
    if (reference < 0 || !reader.take(OP_CALL) || !reader.take(OP_DROP, {3}) ||
        !reader.take(OP_SAVE_SLOT, {0}) || !reader.take(OP_RETURN))
        return nullptr;
    const ModuleRecord* module = method->owner->module;
    if (reference >= module->slotCount || module->references == nullptr) return nullptr;
    Value target = module->references[reference];
    if (target.tag != kTagMessage || target.payload == 0) return nullptr;
    return kernelPointer<MessageRecord>(target.payload);
}

} // namespace

bool proveAnyEquality(const MethodEntry* method, const MethodEntry* (*lookUp)(MessageRecord*, const void*),
                      const void* owner, bool notEqual) {
    if (!isKernelMethod(method)) return false;
    MessageRecord* inner = forwardedMessage(method);
    if (inner == nullptr) return false;
    const MethodEntry* native = lookUp(inner, owner);
    return native != nullptr && isKernelMethod(native) &&
           nativeSelectorOf(native->code) == (notEqual ? kAnyNotEqualSelector : kAnyEqualSelector);
}

bool proveNoneEquality(const MethodEntry* method, bool notEqual) {
    return isKernelMethod(method) && method->owner == gqKernel->basicClasses[kTagNone] &&
           nativeSelectorOf(method->code) == (notEqual ? kNoneNotEqualSelector : kNoneEqualSelector);
}

namespace {

// How owner's objects answer `=` (or `<>`) now.
EqualityWay wayOf(const ClassRecord* owner, bool notEqual) {
    MessageRecord* message = gqKernel->kernelMessages[notEqual ? kNotEqualIndex : kEqualIndex];
    const MethodEntry* method = message != nullptr ? methodFor(owner, message) : nullptr;
    if (method == nullptr) return EqualityWay::send;
    if (owner == gqKernel->basicClasses[kTagNone])
        return proveNoneEquality(method, notEqual) ? EqualityWay::noneNative : EqualityWay::send;
    return proveAnyEquality(method, methodForErased, owner, notEqual) ? EqualityWay::anyRoutine
                                                                      : EqualityWay::send;
}

} // namespace

uint64_t noteEquality(ClassRecord* owner, uint64_t epoch) {
    uint64_t note = epoch << 4 | static_cast<uint64_t>(wayOf(owner, false)) |
                    static_cast<uint64_t>(wayOf(owner, true)) << 2;
    std::atomic_ref<uint64_t>(owner->equalityNote).store(note, std::memory_order_relaxed);
    return note;
}

} // namespace qel
