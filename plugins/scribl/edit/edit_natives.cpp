// INSERTTEXT, REMOVETEXT and GETTEXT: the field's text changed and read in its script, the
// block buffer kept in step.
//
// Ranges are checked against the text before anything changes, and the block buffer is
// checked before the text is touched, so a refused or failed edit leaves the field as it
// was: text and blocks never go out of step.
#include <cstring>
#include <vector>

#include "buffers/byte_ranges.h"
#include "edit/block_edits.h"
#include "edit/field_text.h"
#include "field/buffer_access.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

using namespace scribl;

namespace {

constexpr int kTextSlot = 0, kBlockSlot = 1;

// The field's text and block buffers, held in pushed slots across sends.
struct FieldBuffers {
    explicit FieldBuffers(qel::Machine* machine) : slots(machine, 2) {
        *slots[kTextSlot] = qel::fqGetField(machine, *selfSlot(machine), Q_TEXTBUFFER);
        *slots[kBlockSlot] = qel::fqGetField(machine, *selfSlot(machine), Q_BLOCKBUFFER);
    }
    const qel::Value* text() const { return slots[kTextSlot]; }
    const qel::Value* blocks() const { return slots[kBlockSlot]; }
    NativeSlots slots;
};

// The block buffer's records (up to and including the sentinel) after a check of their
// form; kRuntimeFailure for a malformed buffer.
std::vector<uint8_t> readBlocks(qel::Machine* machine, const qel::Value* blocks) {
    int32_t size = dataSizeOf(machine, blocks);
    std::vector<uint8_t> copy;
    withLockedBuffer(machine, blocks, [&](std::span<uint8_t> bytes) {
        requireRange(machine, 0, size, bytes.size());
        copy.assign(bytes.begin(), bytes.begin() + size);
    });
    if (!blocks::checkedLength(copy)) fqJump(machine, qel::kRuntimeFailure);
    return copy;
}

// One try at inserting text (a STRING) at offset: converted, checked, inserted, blocks
// shifted. On a failure after the bytes went in, they are taken out again before the
// error goes on. Answers the bytes inserted.
int32_t insertOnce(qel::Machine* machine, const FieldBuffers& buffers, qel::Value text, int32_t offset,
                   int16_t script) {
    ScriptBytes converted = toScriptBytes(machine, text, script);
    readBlocks(machine, buffers.blocks());
    if (converted.size == 0) return 0;
    withPointerTo(machine, converted.bytes.get(), static_cast<uint32_t>(converted.size),
                  [&](qel::Value pointer) {
                      qel::fqSend(machine, Q_INSERTAT, *buffers.text(),
                                  {pointer, qel::makeInteger(converted.size), qel::makeInteger(offset)});
                  });
    qel::fqProtect(
        machine,
        [&] {
            withLockedBuffer(machine, buffers.blocks(), [&](std::span<uint8_t> bytes) {
                if (!blocks::checkedLength(bytes)) fqJump(machine, qel::kRuntimeFailure);
                blocks::shiftForInsertion(bytes, offset, converted.size);
            });
        },
        [&](int32_t code) {
            // The first error is the one that goes on, whatever taking the bytes out does.
            qel::fqProtect(
                machine,
                [&] {
                    qel::fqSend(machine, Q_REMOVEAT, *buffers.text(),
                                {qel::makeInteger(converted.size), qel::makeInteger(offset)});
                },
                [](int32_t) {});
            fqJump(machine, code);
        });
    return converted.size;
}

} // namespace

// INSERTTEXT(text, offset): answers the bytes inserted. Text that cannot be inserted is
// tried once more as "?"; when that fails too, its error is raised with the field as it was.
QEL_NATIVE(cTextInsertText) {
    requireString(machine, *argumentSlot(machine, 1));
    int32_t offset = integerArgument(machine, 2);
    int32_t length = fieldTextLength(machine);
    if (offset < 0 || offset > length) fqJump(machine, qel::kRuntimeFailure);
    int16_t script = fieldScript(machine);
    FieldBuffers buffers(machine);
    int32_t inserted = 0;
    qel::fqProtect(
        machine, [&] { inserted = insertOnce(machine, buffers, *argumentSlot(machine, 1), offset, script); },
        [&](int32_t) {
            machine->error = 0;
            fqFromCString(machine, "?");
            inserted = insertOnce(machine, buffers, machine->accumulator, offset, script);
        });
    buffers.slots.pop();
    qel::fqAnswer(machine, qel::makeInteger(inserted));
}

// The count bytes of the text buffer at offset.
std::vector<uint8_t> textBytes(qel::Machine* machine, const qel::Value* text, int32_t offset, int32_t count) {
    std::vector<uint8_t> copy;
    withLockedBuffer(machine, text, [&](std::span<uint8_t> bytes) {
        requireRange(machine, offset, count, bytes.size());
        copy.assign(bytes.begin() + offset, bytes.begin() + offset + count);
    });
    return copy;
}

// REMOVETEXT(length, offset): the text's bytes go, and the block buffer is rewritten in one
// pass (its records can only shrink). When the blocks cannot be written, the bytes go back
// into the text before the error goes on.
QEL_NATIVE(cTextRemoveText) {
    int32_t count = integerArgument(machine, 1);
    int32_t offset = integerArgument(machine, 2);
    int32_t length = fieldTextLength(machine);
    if (count < 0 || offset < 0 || offset > length || count > length - offset)
        fqJump(machine, qel::kRuntimeFailure);
    FieldBuffers buffers(machine);
    std::vector<uint8_t> before = readBlocks(machine, buffers.blocks());
    std::vector<uint8_t> after = blocks::afterRemoval(before, offset, count);
    std::vector<uint8_t> removed = textBytes(machine, buffers.text(), offset, count);
    qel::fqSend(machine, Q_REMOVEAT, *buffers.text(), {qel::makeInteger(count), qel::makeInteger(offset)});
    qel::fqProtect(
        machine,
        [&] {
            withLockedBuffer(machine, buffers.blocks(), [&](std::span<uint8_t> bytes) {
                requireRange(machine, 0, static_cast<int32_t>(after.size()), bytes.size());
                std::memcpy(bytes.data(), after.data(), after.size());
            });
            // The records end at the sentinel: what stood after them goes with the shrink.
            setDataSize(machine, buffers.blocks(), static_cast<int32_t>(after.size()));
        },
        [&](int32_t code) {
            qel::fqProtect(
                machine,
                [&] {
                    withPointerTo(machine, removed.data(), static_cast<uint32_t>(removed.size()),
                                  [&](qel::Value pointer) {
                                      qel::fqSend(
                                          machine, Q_INSERTAT, *buffers.text(),
                                          {pointer, qel::makeInteger(count), qel::makeInteger(offset)});
                                  });
                },
                [](int32_t) {});
            fqJump(machine, code);
        });
    buffers.slots.pop();
}

// GETTEXT(from, to): the bytes from up to to as a STRING, or NONE for a range outside the
// text or on any error. Only the lock this native took is ended.
QEL_NATIVE(cTextGetText) {
    qel::fqAnswer(machine, qel::Value{});
    qel::fqProtect(
        machine,
        [&] {
            int32_t from = integerArgument(machine, 1);
            int32_t to = integerArgument(machine, 2);
            int32_t length = fieldTextLength(machine);
            if (from < 0 || from > to || to > length) return;
            int16_t script = fieldScript(machine);
            NativeSlots slots(machine, 2);
            *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_TEXTBUFFER);
            withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
                requireRange(machine, from, to - from, bytes.size());
                fqFromScriptString(machine, script, reinterpret_cast<const char*>(bytes.data()) + from,
                                   to - from);
                *slots[1] = machine->accumulator;
            });
            qel::fqAnswer(machine, *slots[1]);
            slots.pop();
        },
        [&](int32_t) {
            machine->error = 0;
            qel::fqAnswer(machine, qel::Value{});
        });
}
