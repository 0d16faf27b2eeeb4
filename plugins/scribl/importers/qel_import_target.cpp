// The importers' target over qel sends, and the PARSE natives' common frame.
#include "importers/qel_import_target.h"

#include <cstring>

#include "buffers/byte_ranges.h"
#include "field/buffer_access.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace scribl::importers {

using qel::Value;

void QelImportTarget::fail(int32_t code) {
    fqJump(machine_, code);
}

int32_t QelImportTarget::textSize() {
    return dataSizeOf(machine_, slot(kTextSlot));
}

void QelImportTarget::appendText(std::span<const uint8_t> bytes) {
    appendBytes(machine_, slot(kTextSlot), bytes);
}

// A count of zero or less gives an empty vector without a send. Otherwise GETAT fills the vector's
// storage through a pointer lent for that one send.
std::vector<uint8_t> QelImportTarget::readText(int32_t offset, int32_t count) {
    std::vector<uint8_t> bytes(size_t(std::max(count, 0)));
    if (bytes.empty()) return bytes;
    withPointerTo(machine_, bytes.data(), uint32_t(bytes.size()), [&](Value pointer) {
        qel::fqSend(machine_, Q_GETAT, *slot(kTextSlot),
                    {pointer, qel::makeInteger(count), qel::makeInteger(offset)});
    });
    return bytes;
}

// The block buffer and the items stay as they are, so any text offsets they hold are for the
// caller to renew.
void QelImportTarget::clearTextAndRecords() {
    for (ImportSlot buffer : {kTextSlot, kParagraphSlot, kStyleSlot})
        setDataSize(machine_, slot(buffer), 0);
}

int32_t QelImportTarget::findOrAppendParagraph(std::span<const uint8_t> record) {
    return findOrAppendRecord(machine_, slot(kParagraphSlot), record);
}

int32_t QelImportTarget::findOrAppendStyle(std::span<const uint8_t> record) {
    return findOrAppendRecord(machine_, slot(kStyleSlot), record);
}

// The locked span may be longer than the data, so the size is asked for separately and edit is
// given only that many bytes: with 300 bytes of data in a 1024-byte buffer it sees 300.
void QelImportTarget::editBuffer(const Value* buffer, const std::function<void(std::span<uint8_t>)>& edit) {
    int32_t size = dataSizeOf(machine_, buffer);
    withLockedBuffer(machine_, buffer, [&](std::span<uint8_t> bytes) {
        requireRange(machine_, 0, size, bytes.size());
        edit(bytes.first(size_t(size)));
    });
}

void QelImportTarget::editStyles(const std::function<void(std::span<uint8_t>)>& edit) {
    editBuffer(slot(kStyleSlot), edit);
}

int32_t QelImportTarget::blockDataSize() {
    return dataSizeOf(machine_, slot(kBlockSlot));
}

void QelImportTarget::setBlockDataSize(int32_t size) {
    setDataSize(machine_, slot(kBlockSlot), size);
}

void QelImportTarget::appendBlock(std::span<const uint8_t> bytes) {
    appendBytes(machine_, slot(kBlockSlot), bytes);
}

void QelImportTarget::editBlocks(const std::function<void(std::span<uint8_t>)>& edit) {
    editBuffer(slot(kBlockSlot), edit);
}

// fqFromString leaves the new string in the machine's accumulator and the next statement stores it
// from there, so no other machine call may come between them. object is a slot's address, read
// only after the string is made.
void QelImportTarget::putString(const Value* object, uint16_t field, std::string_view utf8) {
    fqFromString(machine_, utf8.data(), int32_t(utf8.size()));
    qel::fqPutField(machine_, *object, field, machine_->accumulator);
}

// As positions count from 1, the count after appending is also the new item's position, which
// callers pass to the methods that take one.
int32_t QelImportTarget::appendItem() {
    qel::fqSend(machine_, Q_APPENDITEM, *field_, {*slot(kItemSlot)});
    return qel::integerOf(qel::fqSendFor(machine_, qel::kTagInteger, Q_COUNTITEMS, *field_));
}

int32_t QelImportTarget::addHotItem(int32_t from, int32_t to, const std::optional<std::string>& hotText) {
    *slot(kItemSlot) = qel::fqCreate(machine_, Q_CTEXTHOTITEM);
    // The new item already sits in the item slot, in place of any earlier one, so it is held on
    // the machine's stack during these sends.
    qel::fqPutField(machine_, *slot(kItemSlot), Q_FROMOFFSET, qel::makeInteger(from));
    qel::fqPutField(machine_, *slot(kItemSlot), Q_TOOFFSET, qel::makeInteger(to));
    // An empty hot text is treated like an absent one: the field is not written.
    if (hotText && !hotText->empty()) putString(slot(kItemSlot), Q_HOTTEXT, *hotText);
    return appendItem();
}

// Every method that takes a position starts here and so overwrites the item slot. Nothing may rely
// on an item staying there from one call to the next.
void QelImportTarget::fetchItem(int32_t position) {
    *slot(kItemSlot) = qel::fqSend(machine_, Q_GETITEMAT, *field_, {qel::makeInteger(position)});
}

void QelImportTarget::setHotItemEnd(int32_t position, int32_t to) {
    fetchItem(position);
    qel::fqPutField(machine_, *slot(kItemSlot), Q_TOOFFSET, qel::makeInteger(to));
}

int32_t QelImportTarget::addPictureItem() {
    *slot(kItemSlot) = qel::fqCreate(machine_, Q_CTEXTPICTUREITEM);
    return appendItem();
}

namespace {
uint16_t pictureField(PictureNumber which) {
    return which == PictureNumber::Width ? Q_WIDTH : Q_HEIGHT;
}
} // namespace

void QelImportTarget::setPictureNumber(int32_t position, PictureNumber which, int32_t value) {
    fetchItem(position);
    qel::fqPutField(machine_, *slot(kItemSlot), pictureField(which), qel::makeInteger(value));
}

std::optional<int32_t> QelImportTarget::pictureNumber(int32_t position, PictureNumber which) {
    fetchItem(position);
    Value number = qel::fqGetField(machine_, *slot(kItemSlot), pictureField(which));
    // NONE is a legal answer, so it is told apart before the check that the value is an integer.
    if (number.tag == qel::kTagNone) return std::nullopt;
    fqVerify(machine_, qel::kTagInteger);
    return qel::integerOf(number);
}

void QelImportTarget::setPictureUrl(int32_t position, const std::string& url) {
    fetchItem(position);
    putString(slot(kItemSlot), Q_URL, url);
}

int32_t QelImportTarget::pictureDataSize(int32_t position) {
    fetchItem(position);
    return dataSizeOf(machine_, slot(kItemSlot));
}

// Has to come before writePictureData, which writes only inside the current data size and does not
// grow it.
void QelImportTarget::setPictureDataSize(int32_t position, int32_t size) {
    fetchItem(position);
    setDataSize(machine_, slot(kItemSlot), size);
}

void QelImportTarget::writePictureData(int32_t position, int32_t offset, std::span<const uint8_t> bytes) {
    fetchItem(position);
    editBuffer(slot(kItemSlot), [&](std::span<uint8_t> data) {
        // The write must fit the data as it stands: with 100 bytes of data, 10 bytes at offset 90
        // fit and 11 do not.
        requireRange(machine_, offset, int32_t(bytes.size()), data.size());
        std::memcpy(data.data() + offset, bytes.data(), bytes.size());
    });
}

// A setting the field does not have counts as false or 0. Colour values keep their low 8 bits, so
// 255 stays 255 and 256 becomes 0.
HotTextStyle QelImportTarget::hotTextStyle() {
    HotTextStyle hot;
    hot.coloured = vessa::optionalBooleanField(machine_, *field_, Q_HOTTEXTCOLORED).value_or(false);
    hot.underline = vessa::optionalBooleanField(machine_, *field_, Q_HOTTEXTUNDERLINE).value_or(false);
    hot.bold = vessa::optionalBooleanField(machine_, *field_, Q_HOTTEXTBOLD).value_or(false);
    hot.italic = vessa::optionalBooleanField(machine_, *field_, Q_HOTTEXTITALIC).value_or(false);
    hot.red = uint8_t(vessa::optionalIntegerField(machine_, *field_, Q_HOTTEXTRED).value_or(0));
    hot.green = uint8_t(vessa::optionalIntegerField(machine_, *field_, Q_HOTTEXTGREEN).value_or(0));
    hot.blue = uint8_t(vessa::optionalIntegerField(machine_, *field_, Q_HOTTEXTBLUE).value_or(0));
    return hot;
}

void QelImportTarget::setTitle(const std::string& utf8) {
    putString(field_, Q_TITLE, utf8);
}

void QelImportTarget::setBaseUrl(const std::string& utf8) {
    putString(field_, Q_BASEURL, utf8);
}

int32_t QelImportTarget::runtimeWidth() {
    return qel::integerOf(qel::fqSendFor(machine_, qel::kTagInteger, Q_GETRUNTIMEWIDTH, *field_));
}

int32_t QelImportTarget::runtimeHeight() {
    return qel::integerOf(qel::fqSendFor(machine_, qel::kTagInteger, Q_GETRUNTIMEHEIGHT, *field_));
}

bool QelImportTarget::isHeightAdjusterData() {
    return qel::fqSendFor(machine_, qel::kTagBoolean, Q_ISHEIGHTADJUSTERDATA, *field_).payload != 0;
}

int32_t QelImportTarget::characterSet() {
    return qel::integerOf(qel::fqSendFor(machine_, qel::kTagInteger, Q_GETCHARACTERSET, *field_));
}

void QelImportTarget::setCharacterSet(int32_t code) {
    qel::fqPutField(machine_, *field_, Q_CHARACTERSET, qel::makeInteger(code));
}

// fqFromString makes the string in the machine, the size call measures it and the last call
// converts it, so the three must stay in this order with no other machine call between them.
std::string QelImportTarget::encode(int16_t script, std::string_view utf8) {
    if (utf8.empty()) return {};
    fqFromString(machine_, utf8.data(), int32_t(utf8.size()));
    int32_t size = fqToScriptStringSize(machine_, script);
    std::string bytes(size_t(size), '\0');
    int32_t written = fqToScriptString(machine_, script, bytes.data(), size);
    // The measured size only sets the room; the length kept is what the conversion reports as
    // written.
    bytes.resize(size_t(written));
    return bytes;
}

std::string QelImportTarget::decode(int16_t script, std::string_view bytes) {
    if (bytes.empty()) return {};
    fqFromScriptString(machine_, script, bytes.data(), int32_t(bytes.size()));
    int32_t size = fqToStringSize(machine_);
    std::string utf8(size_t(size), '\0');
    utf8.resize(size_t(fqToString(machine_, utf8.data(), size)));
    return utf8;
}

namespace {

// The buffers PARSE creates, in the order it stores them.
struct CreatedBuffer {
    ImportSlot slot;
    uint16_t field;
    bool half; // sized count / 2 (else 1024)
};
constexpr CreatedBuffer kCreated[] = {{kTextSlot, Q_TEXTBUFFER, true},
                                      {kParagraphSlot, Q_PARAGRAPHBUFFER, false},
                                      {kStyleSlot, Q_STYLEBUFFER, false},
                                      {kBlockSlot, Q_BLOCKBUFFER, true}};

} // namespace

// The first function given to fqProtect does all the work, from checking the arguments to
// initialising the items; a raise anywhere in it goes to the second one. import is a plain
// function pointer, so a lambda passed here cannot capture anything.
void runImport(qel::Machine* machine, void (*import)(ImportTarget&, std::span<uint8_t>)) {
    NativeSlots slots(machine, kImportSlotCount);
    Value* values = slots[0];
    const Value* field = argumentSlot(machine, 3);
    qel::fqProtect(
        machine,
        [&] {
            Value bytes = *argumentSlot(machine, 1);
            if (bytes.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
            int32_t count = integerArgument(machine, 2);
            ByteRange range = pointerRange(machine, bytes);
            // A count beyond the pointer's range is refused here, before a buffer exists. A
            // smaller one is fine, and import then sees only count bytes.
            requireRange(machine, 0, count, range.length);
            for (const CreatedBuffer& created : kCreated) {
                // For a document of 10000 bytes the text and block buffers start at 5000 and grow
                // by 4096, while the paragraph and style buffers start at 1024 and grow by 1024.
                int32_t initial = created.half ? count / 2 : 1024;
                int32_t increment = created.half ? 4096 : 1024;
                values[created.slot] = qel::fqSend(machine, Q_CREATEBUFFER, *field,
                                                   {qel::makeInteger(initial), qel::makeInteger(increment)});
                // The slot is filled before the field, so a raise here still leaves the buffer
                // where the handler finds it.
                qel::fqPutField(machine, *field, created.field, values[created.slot]);
            }
            QelImportTarget target(machine, field, values);
            // The document's bytes lie outside the qel heap: no collection moves them.
            import(target, std::span(range.bytes, size_t(count)));
            // Sent only after import has returned, so the items are initialised with the text and
            // records complete.
            qel::fqSend(machine, Q_EACHITEM, *field, {qel::fqFetch(machine, Q_INITIALIZE), *field});
        },
        [&](int32_t code) {
            // Terminate the items and each buffer made (block, style, paragraph, text),
            // leave the field without buffers and raise the code again. A raise while
            // cleaning up ends the clean-up with that code.
            qel::fqSend(machine, Q_EACHITEM, *field, {qel::fqFetch(machine, Q_TERMINATE), *field});
            // A slot that is still NONE belongs to a buffer not yet created when the error came,
            // so only those made are terminated.
            for (ImportSlot buffer : {kBlockSlot, kStyleSlot, kParagraphSlot, kTextSlot})
                if (values[buffer].tag != qel::kTagNone) qel::fqSend(machine, Q_TERMINATE, values[buffer]);
            for (const CreatedBuffer& created : kCreated)
                qel::fqPutField(machine, *field, created.field, gqVoid);
            fqJump(machine, code);
        });
    // Reached only on success, as the handler above leaves through fqJump.
    slots.pop();
}

} // namespace scribl::importers
