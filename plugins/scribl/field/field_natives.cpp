// The natives of cField that build a field's buffers from plain text and keep a
// one-block, one-paragraph, one-style field in step with its attributes.
//
// The text buffer holds the field's TEXT in the conversion script of its character set.
// Plain text arrives as bytes: valid UTF-8 (the system encoding) is taken as it is; other
// bytes are an older document's, Windows Latin-1 made Mac Roman when the text is Roman and
// its line ends were Windows ones (CR LF or none), then read as Mac Roman or in the
// character set's script.
#include <array>
#include <cstring>

#include "buffers/byte_ranges.h"
#include "field/buffer_access.h"
#include "field/plain_text.h"
#include "field/records.h"
#include "fonts/character_sets.h"
#include "fonts/font_registry.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using qel::Machine;
using qel::Value;
namespace records = scribl::records;

// Initial size and increment of the buffers a plain-text field starts with.
struct BufferSetting {
    uint16_t field;
    int32_t initial;
    int32_t increment;
};
constexpr BufferSetting kPlainTextBuffers[] = {{Q_TEXTBUFFER, 1024, 1024},
                                               {Q_PARAGRAPHBUFFER, 48, 48},
                                               {Q_STYLEBUFFER, 16, 16},
                                               {Q_BLOCKBUFFER, 48, 16}};

// Longest font name, in bytes, with room for its NUL.
constexpr int32_t kFontNameSize = 256;

using scribl::argumentSlot;
using scribl::booleanField;
using scribl::integerField;
using scribl::selfSlot;

int32_t characterSetOf(Machine* machine, const Value* object) {
    return qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETCHARACTERSET, *object));
}

// The paragraph attributes a field and its style object give record 0.
struct ParagraphAttributes {
    int32_t alignment, spaceBefore, lineSpacing, spaceAfter, leftIndent, rightIndent;
};

ParagraphAttributes readParagraph(Machine* machine, const Value* field, const Value* style) {
    ParagraphAttributes read{};
    Value alignment = qel::fqGetField(machine, *field, Q_ALIGNMENT);
    read.alignment = qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_TOINTEGER, alignment));
    read.spaceBefore = integerField(machine, *field, Q_TOPMARGIN);
    read.lineSpacing = integerField(machine, *style, Q_SPACING);
    read.spaceAfter = integerField(machine, *field, Q_BOTTOMMARGIN);
    read.leftIndent = integerField(machine, *field, Q_LEFTMARGIN);
    read.rightIndent = integerField(machine, *field, Q_RIGHTMARGIN);
    return read;
}

// Writes the attributes into a paragraph record; first-line indent and tabs stay.
void writeParagraph(uint8_t* record, const ParagraphAttributes& attributes) {
    records::putU8(record, records::kAlignment, attributes.alignment);
    records::putU8(record, records::kSpaceBefore, attributes.spaceBefore);
    records::putU8(record, records::kLineSpacing, attributes.lineSpacing);
    records::putU8(record, records::kSpaceAfter, attributes.spaceAfter);
    records::put16(record, records::kLeftIndent, attributes.leftIndent);
    records::put16(record, records::kRightIndent, attributes.rightIndent);
}

// The registry index of the style's FONTNAME (at most 255 bytes), registering it when new.
int32_t fontIndexOf(Machine* machine, const Value* style) {
    char name[kFontNameSize];
    qel::fqGetField(machine, *style, Q_FONTNAME);
    fqToSystemCString(machine, name, kFontNameSize);
    int32_t index = scribl::textLookupFont(name, scribl::kLookupEachEntry);
    if (index < 0) fqJump(machine, qel::kOutOfMemory);
    return index;
}

// The style record the style object describes.
std::array<uint8_t, records::kStyleSize> styleRecord(Machine* machine, const Value* style) {
    std::array<uint8_t, records::kStyleSize> record{};
    uint8_t* bytes = record.data();
    records::put16(bytes, records::kFont, fontIndexOf(machine, style));
    int32_t face = 0;
    if (booleanField(machine, *style, Q_BOLD)) face |= records::kFaceBold;
    if (booleanField(machine, *style, Q_ITALIC)) face |= records::kFaceItalic;
    if (booleanField(machine, *style, Q_UNDERLINE)) face |= records::kFaceUnderline;
    records::putU8(bytes, records::kFace, face);
    records::putU8(bytes, records::kRed, integerField(machine, *style, Q_FONTRED));
    records::putU8(bytes, records::kGreen, integerField(machine, *style, Q_FONTGREEN));
    records::putU8(bytes, records::kBlue, integerField(machine, *style, Q_FONTBLUE));
    records::put16(bytes, records::kSize, integerField(machine, *style, Q_FONTSIZE));
    records::put16(bytes, records::kExtraSpacing, integerField(machine, *style, Q_KERNING));
    return record; // baseline shift and reserved word 0
}

// The length of self's TEXT in script (raising before anything changes when the script
// cannot take it).
int32_t textLengthIn(Machine* machine, int16_t script) {
    qel::fqGetField(machine, *selfSlot(machine), Q_TEXT);
    return fqToScriptStringSize(machine, script);
}

// Writes self's TEXT, length bytes in script, and a NUL into the text buffer in *buffer.
void writeText(Machine* machine, const Value* buffer, int16_t script, int32_t length) {
    scribl::setDataSize(machine, buffer, length + 1);
    scribl::withLockedBuffer(machine, buffer, [&](std::span<uint8_t> bytes) {
        scribl::requireRange(machine, 0, length + 1, bytes.size());
        qel::fqGetField(machine, *selfSlot(machine), Q_TEXT);
        fqToScriptCString(machine, script, reinterpret_cast<char*>(bytes.data()), length + 1);
    });
}

// self's TEXT from the plain text bytes (count of them, rewritten in place).
void takeText(Machine* machine, Value bytesArgument, int32_t count, int32_t characterSet) {
    scribl::ByteRange range = scribl::pointerRange(machine, bytesArgument);
    scribl::requireRange(machine, 0, count, range.length);
    scribl::FoldedText folded = scribl::foldLineEnds(range.bytes, static_cast<size_t>(count));
    auto* text = reinterpret_cast<const char*>(range.bytes);
    auto kept = static_cast<int32_t>(folded.kept);
    if (scribl::isUtf8(range.bytes, folded.kept)) {
        fqFromSystemString(machine, text, kept);
    } else {
        if (characterSet == 0 && folded.lastEnd != scribl::LineEnd::LoneCr)
            scribl::textWinToMac(range.bytes, folded.kept);
        fqFromScriptString(machine, scribl::textScript(characterSet), text, kept);
    }
    qel::fqPutField(machine, *selfSlot(machine), Q_TEXT, machine->accumulator);
}

// The data of a buffer must hold at least size bytes (record 0 of its kind).
void requireData(Machine* machine, const Value* buffer, int32_t size) {
    if (scribl::dataSizeOf(machine, buffer) < size) fqJump(machine, qel::kRuntimeFailure);
}

} // namespace

// PARAGRAPHTODATA(style): paragraph record 0 takes the field's and the style's paragraph
// attributes; its first-line indent and tabs stay.
QEL_NATIVE(cFieldParagraphToData) {
    const Value* style = argumentSlot(machine, 1);
    ParagraphAttributes attributes = readParagraph(machine, selfSlot(machine), style);
    scribl::NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_PARAGRAPHBUFFER);
    requireData(machine, slots[0], records::kParagraphSize);
    scribl::withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        scribl::requireRange(machine, 0, records::kParagraphSize, bytes.size());
        writeParagraph(bytes.data(), attributes);
    });
    slots.pop();
}

// PARSEDATA(bytes, count, style): a fresh field of one paragraph record, one style record
// and one block from plain text (bytes NONE: from the TEXT the field has); answers TEXT.
QEL_NATIVE(cFieldParseData) {
    Value bytesArgument = *argumentSlot(machine, 1);
    int32_t count = scribl::integerArgument(machine, 2);
    const Value* style = argumentSlot(machine, 3);
    int32_t characterSet = characterSetOf(machine, style);
    int16_t script = scribl::textScript(characterSet);
    if (bytesArgument.tag == qel::kTagPointer)
        takeText(machine, bytesArgument, count, characterSet);
    else if (bytesArgument.tag != qel::kTagNone)
        fqJump(machine, qel::kRuntimeFailure);
    int32_t length = textLengthIn(machine, script);

    for (const BufferSetting& setting : kPlainTextBuffers) {
        Value buffer = qel::fqSend(machine, Q_CREATEBUFFER, *selfSlot(machine),
                                   {qel::makeInteger(setting.initial), qel::makeInteger(setting.increment)});
        qel::fqPutField(machine, *selfSlot(machine), setting.field, buffer);
    }
    scribl::NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_TEXTBUFFER);
    writeText(machine, slots[0], script, length);

    std::array<uint8_t, records::kParagraphSize> paragraph{};
    writeParagraph(paragraph.data(), readParagraph(machine, selfSlot(machine), style));
    paragraph[records::kDefaultTab] = records::kTabLeft;
    paragraph[records::kDefaultTab + 1] = records::kLeaderSpace;
    records::put16(paragraph.data(), records::kDefaultTab + 2, records::kDefaultTabInterval);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_PARAGRAPHBUFFER);
    scribl::findOrAppendRecord(machine, slots[0], paragraph);

    std::array<uint8_t, records::kStyleSize> styleBytes = styleRecord(machine, style);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_STYLEBUFFER);
    scribl::findOrAppendRecord(machine, slots[0], styleBytes);

    // One block of one run over the whole text, then the sentinel.
    std::array<uint8_t, 3 * records::kBlockRecordSize> blocks{};
    auto header = records::blockRecord(0, 0, 0, 1);
    auto sentinel = records::blockRecord(length + 1, 0, 0, records::kSentinelRunCount);
    std::memcpy(blocks.data(), header.data(), header.size());
    std::memcpy(blocks.data() + 2 * records::kBlockRecordSize, sentinel.data(), sentinel.size());
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_BLOCKBUFFER);
    scribl::appendBytes(machine, slots[0], blocks);
    slots.pop();

    qel::fqAnswer(machine, qel::fqGetField(machine, *selfSlot(machine), Q_TEXT));
}

// STYLETODATA(style): style record 0 becomes the style object's.
QEL_NATIVE(cFieldStyleToData) {
    std::array<uint8_t, records::kStyleSize> record = styleRecord(machine, argumentSlot(machine, 1));
    scribl::NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_STYLEBUFFER);
    requireData(machine, slots[0], records::kStyleSize);
    scribl::withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        scribl::requireRange(machine, 0, records::kStyleSize, bytes.size());
        std::memcpy(bytes.data(), record.data(), record.size());
    });
    slots.pop();
}

// TEXTTODATA: the text buffer takes TEXT again, and the field's one block spans it. A field
// of more than one block is refused before anything changes: its second block's header
// is where the sentinel would be written.
QEL_NATIVE(cFieldTextToData) {
    scribl::NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_BLOCKBUFFER);
    int32_t dataSize = scribl::dataSizeOf(machine, slots[0]);
    int64_t sentinel = 0;
    scribl::withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        scribl::requireRange(machine, 0, dataSize, bytes.size());
        scribl::requireRange(machine, 0, records::kBlockRecordSize, static_cast<uint64_t>(dataSize));
        int32_t runs = records::get32(bytes.data(), records::kRunCount);
        sentinel = int64_t(records::kBlockRecordSize) * (int64_t(runs) + 1);
        if (runs < 1 || sentinel + int64_t(records::kBlockRecordSize) > dataSize ||
            records::get32(bytes.data(), size_t(sentinel) + records::kRunCount) != records::kSentinelRunCount)
            fqJump(machine, qel::kRuntimeFailure);
    });
    int16_t script = scribl::textScript(characterSetOf(machine, selfSlot(machine)));
    int32_t length = textLengthIn(machine, script);

    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_TEXTBUFFER);
    writeText(machine, slots[0], script, length);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_BLOCKBUFFER);
    scribl::withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) {
        scribl::requireRange(machine, int32_t(sentinel), records::kBlockRecordSize, bytes.size());
        records::put32(bytes.data(), size_t(sentinel) + records::kTextOffset, length + 1);
    });
    slots.pop();
}
