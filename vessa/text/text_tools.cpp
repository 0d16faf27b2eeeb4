// The qel and XML text utilities: oXGenerator's escapes for the text a project is written
// in, and oXMLQelTool's rewrite of a buffer in the XML form into qel source.

#include <climits>
#include <cstdint>
#include <span>

#include "host_stub.h"
#include "qel/heap.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "text/text_escapes.h"

namespace {

using vessa::text::Escape;

// Keeps the accumulator's STRING locked for the guard's life (the heap is not collected
// meanwhile, so its address stays valid); unlocked on every exit, raises included.
class LockedString {
  public:
    LockedString(qel::Machine* machine, qel::Value string) : machine_(machine) {
        machine_->accumulator = string;
        data_ = fqLockString(machine_);
    }
    ~LockedString() { fqUnlockString(machine_); }
    LockedString(const LockedString&) = delete;
    LockedString& operator=(const LockedString&) = delete;
    char* data() const { return data_; }

  private:
    qel::Machine* machine_;
    char* data_;
};

// The escape natives: COUNT of the text, a first pass for the escaped length, a new
// STRING of that length (RESIZE), a second pass writing into it.
void escapeString(qel::Machine* machine, Escape escape) {
    qel::Value* slots = machine->frame->slots;
    if (qel::integerOf(slots[qel::kSlotCount]) < 1) fqJump(machine, qel::kRuntimeFailure);
    int32_t length =
        qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_COUNT, slots[qel::kSlotFirstArgument]));
    LockedString text(machine, slots[qel::kSlotFirstArgument]);
    if (length < 0 ||
        static_cast<uint32_t>(length) >= qel::headerOf(slots[qel::kSlotFirstArgument])->dataSize)
        fqJump(machine, qel::kRuntimeFailure);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<size_t>(length));
    uint64_t escapedLength = vessa::text::escapedLength(escape, bytes);
    if (escapedLength >= INT32_MAX) fqJump(machine, qel::kOutOfMemory);
    qel::Value empty = qel::fqCreate(machine, Q_STRING);
    qel::fqAnswer(machine, qel::fqSend(machine, Q_RESIZE, empty,
                                       {qel::makeInteger(static_cast<int32_t>(escapedLength))}));
    LockedString escaped(machine, slots[qel::kSlotResult]);
    if (qel::headerOf(slots[qel::kSlotResult])->dataSize != escapedLength + 1)
        fqJump(machine, qel::kRuntimeFailure);
    vessa::text::writeEscaped(escape, bytes, escaped.data());
    machine->accumulator = slots[qel::kSlotResult];
}

} // namespace

// XMLESCAPESTRING(text): a new STRING, text with " & ' < > as entities.
QEL_NATIVE(oXGeneratorXMLEscapeString) {
    escapeString(machine, Escape::xml);
}

// QELESCAPESTRING(text): a new STRING, text as the inside of a qel string literal.
QEL_NATIVE(oXGeneratorQelEscapeString) {
    escapeString(machine, Escape::qel);
}
