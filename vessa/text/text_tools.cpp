// The qel and XML text utilities: oXGenerator's escapes for the text a project is written
// in, and oXMLQelTool's rewrite of a buffer in the XML form into qel source.

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "files/native_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/reports.h"
#include "qel/sends.h"
#include "text/text_escapes.h"
#include "text/xml_transform.h"

namespace {

using vessa::argumentAt;
using vessa::LockedString;
using vessa::text::Escape;

// The escape natives: COUNT of the text, a first pass for the escaped length, a new
// STRING of that length (RESIZE), a second pass writing into it.
void escapeString(qel::Machine* machine, Escape escape) {
    int32_t length =
        qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_COUNT, argumentAt(machine, 1)));
    LockedString text(machine, argumentAt(machine, 1));
    if (length < 0 || static_cast<size_t>(length) > text.length()) fqJump(machine, qel::kRuntimeFailure);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<size_t>(length));
    uint64_t escapedLength = vessa::text::escapedLength(escape, bytes);
    if (escapedLength >= INT32_MAX) fqJump(machine, qel::kOutOfMemory);
    qel::Value empty = qel::fqCreate(machine, Q_STRING);
    qel::fqAnswer(machine, qel::fqSend(machine, Q_RESIZE, empty,
                                       {qel::makeInteger(static_cast<int32_t>(escapedLength))}));
    LockedString escaped(machine, machine->frame->slots[qel::kSlotResult]);
    if (escaped.length() != escapedLength) fqJump(machine, qel::kRuntimeFailure);
    vessa::text::writeEscaped(escape, bytes, escaped.data());
    machine->accumulator = machine->frame->slots[qel::kSlotResult];
}

struct DataFree {
    void operator()(void* block) const { fqFree(block); }
};

} // namespace

// XMLESCAPESTRING(text): a new STRING, text with " & ' < > as entities.
QEL_NATIVE(oXGeneratorXMLEscapeString) {
    escapeString(machine, Escape::xml);
}

// QELESCAPESTRING(text): a new STRING, text as the inside of a qel string literal.
QEL_NATIVE(oXGeneratorQelEscapeString) {
    escapeString(machine, Escape::qel);
}

// TRANSFORMQURLBUFFER(buffer): rewrites the bytes the buffer object's GETDATA and GETSIZE
// answer, in place, from the XML form into qel source, when they begin with "<?xml";
// answers the buffer object. GETDATA's POINTER is a registered byte buffer, and GETSIZE
// may not count more bytes than it holds.
QEL_NATIVE(oXMLQelToolTransformQURLBuffer) {
    qel::Value data = qel::fqSendFor(machine, qel::kTagPointer, Q_GETDATA, argumentAt(machine, 1));
    int32_t size =
        qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETSIZE, argumentAt(machine, 1)));
    qel::fqAnswer(machine, argumentAt(machine, 1));
    if (size < 5) return; // shorter than "<?xml"
    uint32_t length = 0;
    auto* bytes = static_cast<uint8_t*>(fqLookupBuffer(machine, data.payload, &length));
    if (bytes == nullptr || static_cast<uint32_t>(size) > length) fqJump(machine, qel::kRuntimeFailure);
    std::span<uint8_t> buffer(bytes, static_cast<size_t>(size));
    if (!vessa::text::beginsAsXml(buffer)) return;
    std::unique_ptr<uint8_t, DataFree> copy(static_cast<uint8_t*>(fqMalloc(buffer.size())));
    if (!copy) fqJump(machine, qel::kOutOfMemory);
    std::memcpy(copy.get(), buffer.data(), buffer.size());
    vessa::text::XmlStop stop;
    if (!vessa::text::rewriteXmlAsQel(std::span<const uint8_t>(copy.get(), buffer.size()), buffer, &stop))
        fqJump(machine, qel::kOutOfMemory);
    // The qel text compiled next fails where the XML ended; this says where that was.
    if (stop.stopped)
        fqReportError(nullptr, 0, "the XML form stops at line %lu, column %lu: %s", stop.line, stop.column,
                      stop.reason.c_str());
    machine->accumulator = argumentAt(machine, 1);
}
