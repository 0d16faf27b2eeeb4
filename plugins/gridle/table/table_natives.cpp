// cTableVariant's PARSE and SAVEMEDIA: a table file's bytes handed to the table object
// cell by cell, and the table object written to a file.
//
// Heap objects move when a send collects: self and the arguments are read from the call
// slots again after every send, and no STRING is held in C++ across one.
#include <cstring>
#include <memory>
#include <vector>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "table/byte_units.h"
#include "table/table_format.h"
#include "table/table_reader.h"
#include "table/table_writer.h"

using gridle::TableSink;
using qel::Value;

namespace {

constexpr int16_t kJapaneseScript = 1; // the Mac OS script code of Shift-JIS text
constexpr int32_t kLongestTypeText = 1023;
constexpr int32_t kPathBufferSize = 1024;

using vessa::selfOf;
constexpr auto argumentOf = vessa::argumentAt;

// A block from fqMalloc, returned on every way out.
struct KernelBlock {
    void operator()(void* block) const { fqFree(block); }
};

// Sends the reader's calls to self, each cell turned into a STRING by the table's
// character set. After every send the data is looked up again: a callback that released
// or shrank the caller's buffer stops the read instead of leaving it reading freed bytes.
class TableObjectSink final : public TableSink {
  public:
    TableObjectSink(qel::Machine* machine, uint32_t bufferId, const uint8_t* bytes, uint32_t size)
        : machine_(machine), bufferId_(bufferId), bytes_(bytes), size_(size) {}

    void byteOrderMark() override { send(Q_SETCHARACTERSET, {qel::makeInteger(gridle::kUTF8)}); }

    void counted(bool typed, int32_t columns, int32_t rows) override {
        qel::fqSendFor(machine_, qel::kTagInteger, Q_GETCHARACTERSET, selfOf(machine_));
        characterSet_ = qel::integerOf(machine_->accumulator);
        checkData();
        send(Q_PARSECOUNT, {qel::makeBoolean(typed), qel::makeInteger(columns), qel::makeInteger(rows)});
    }
    void type(std::span<const uint8_t> text, int32_t column) override {
        fqFromString(machine_, reinterpret_cast<const char*>(text.data()), static_cast<int32_t>(text.size()));
        send(Q_PARSETYPE, {machine_->accumulator, qel::makeInteger(column)});
    }
    void name(std::span<const uint8_t> text, int32_t column) override {
        fqFromString(machine_, reinterpret_cast<const char*>(text.data()), static_cast<int32_t>(text.size()));
        send(Q_PARSENAME, {machine_->accumulator, qel::makeInteger(column)});
    }
    void cell(std::span<const uint8_t> text, int32_t column, int32_t row) override {
        if (!cellText(text)) return;
        send(Q_PARSECELL, {machine_->accumulator, qel::makeInteger(column), qel::makeInteger(row)});
    }

  private:
    // Sends message id to self with the arguments (an explicit count), then checks the data.
    void send(uint16_t id, std::initializer_list<Value> arguments) {
        qel::fqSend(machine_, id, selfOf(machine_), arguments);
        checkData();
    }
    void checkData() {
        uint32_t length = 0;
        void* bytes = fqLookupBuffer(machine_, bufferId_, &length);
        if (bytes != bytes_ || length < size_) fqJump(machine_, qel::kRuntimeFailure);
    }
    // The cell's STRING in the accumulator; false for a character set whose cells are skipped.
    bool cellText(std::span<const uint8_t> text) {
        auto count = static_cast<int32_t>(text.size());
        const char* chars = reinterpret_cast<const char*>(text.data());
        switch (characterSet_) {
        case gridle::kMacRoman:
            return throughUnits(text, gridle::textMacToUSC2);
        case gridle::kWindowsLatin:
            return throughUnits(text, gridle::textWinToUSC2);
        case gridle::kLatin1:
            return throughUnits(text, gridle::textLatin1ToUSC2);
        case gridle::kShiftJIS:
            shiftJISText(chars, count);
            return true;
        case gridle::kUTF8:
            fqFromString(machine_, chars, count);
            return true;
        default:
            return false;
        }
    }
    bool throughUnits(std::span<const uint8_t> text, void (*convert)(const uint8_t*, int32_t, uint16_t*)) {
        auto count = static_cast<int32_t>(text.size());
        std::unique_ptr<uint16_t, KernelBlock> units(
            static_cast<uint16_t*>(fqMalloc(sizeof(uint16_t) * (text.empty() ? 1 : text.size()))));
        if (!units) fqJump(machine_, qel::kOutOfMemory);
        convert(text.data(), count, units.get());
        fqFromUnicodeString(machine_, units.get(), count);
        return true;
    }
    // Japanese text through the kernel's script conversion, whose fallbacks cover the
    // characters it cannot map; bytes it cannot convert at all (no Shift-JIS text) arrive
    // as they stand, as a UTF-8 file's would.
    void shiftJISText(const char* chars, int32_t count) {
        qel::fqProtect(
            machine_, [&] { fqFromScriptString(machine_, kJapaneseScript, chars, count); },
            [&](int32_t code) {
                if (code == qel::kOutOfMemory) fqJump(machine_, code);
                fqFromString(machine_, chars, count);
            });
    }

    qel::Machine* machine_;
    uint32_t bufferId_;
    const uint8_t* bytes_;
    uint32_t size_;
    int32_t characterSet_ = gridle::kUTF8;
};

// The text of the STRING in the accumulator (kRuntimeFailure for anything else).
std::vector<uint8_t> accumulatorBytes(qel::Machine* machine) {
    fqVerify(machine, qel::kTagObject);
    int32_t length = fqToStringSize(machine);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length > 0) fqToString(machine, reinterpret_cast<char*>(bytes.data()), length);
    return bytes;
}

// TOSTRING of value, which must answer a STRING; its bytes.
std::vector<uint8_t> textOf(qel::Machine* machine, Value value) {
    qel::fqSend(machine, Q_TOSTRING, value);
    return accumulatorBytes(machine);
}

// The byte between cells: TAB unless SEPARATOR holds a one-byte STRING. An empty
// SEPARATOR would run the cells together, so it counts as none, like NONE.
uint8_t separatorOf(qel::Machine* machine) {
    Value separator = qel::fqGetField(machine, selfOf(machine), Q_SEPARATOR);
    if (separator.tag == qel::kTagNone) return gridle::kTab;
    std::vector<uint8_t> text = accumulatorBytes(machine);
    if (text.size() > 1) fqJump(machine, qel::kRuntimeFailure);
    return text.empty() ? gridle::kTab : text[0];
}

void require(qel::Machine* machine, bool written) {
    if (!written) fqJump(machine, qel::kReportedErrors);
}

} // namespace

// PARSE(data, size): data is a buffer entry of at least size bytes.
QEL_NATIVE(cTableVariantParse) {
    Value data = qel::fqArgument(machine, 1, qel::kTagPointer);
    int32_t size = qel::integerOf(qel::fqArgument(machine, 2, qel::kTagInteger));
    uint32_t length = 0;
    auto* bytes = static_cast<uint8_t*>(fqLookupBuffer(machine, data.payload, &length));
    if (size < 0 || static_cast<uint32_t>(size) > length) fqJump(machine, qel::kRuntimeFailure);
    TableObjectSink sink(machine, data.payload, bytes, static_cast<uint32_t>(size));
    gridle::readTable(std::span<uint8_t>(bytes, static_cast<size_t>(size)), sink);
    qel::fqAnswer(machine, gqVoid);
}

// SAVEMEDIA(url): true when the table was written to the file url names, false when url is
// no file URL. A file that cannot be opened or written raises kReportedErrors; every way
// out closes it.
QEL_NATIVE(cTableVariantSaveMedia) {
    qel::fqArgument(machine, 1, qel::kTagObject);
    qel::fqSendFor(machine, qel::kTagBoolean, Q_ACCEPT, qel::fqFetch(machine, Q_OFILESCHEME),
                   {argumentOf(machine, 1)});
    if (machine->accumulator == gqFalse) {
        qel::fqAnswer(machine, gqFalse);
        return;
    }
    qel::fqSend(machine, Q_URLTOPATH, qel::fqFetch(machine, Q_OURLTOOL), {argumentOf(machine, 1)});
    char path[kPathBufferSize];
    fqToCString(machine, path, sizeof path);
    gridle::TableFileWriter writer(path);
    require(machine, writer.opened());
    require(machine, writer.writeByteOrderMark());

    int32_t rows = vessa::integerAnswer(machine, selfOf(machine), Q_COUNTROWS);
    int32_t columns = vessa::integerAnswer(machine, selfOf(machine), Q_COUNTCOLUMNS);
    uint8_t separator = columns > 1 ? separatorOf(machine) : gridle::kTab;

    for (uint16_t headerMessage : {Q_GETCOLUMNTYPEAT, Q_GETCOLUMNNAMEAT}) {
        for (int32_t column = 1; column <= columns; ++column) {
            qel::fqSend(machine, headerMessage, selfOf(machine), {qel::makeInteger(column)});
            std::vector<uint8_t> text = textOf(machine, machine->accumulator);
            if (text.size() > static_cast<size_t>(kLongestTypeText)) fqJump(machine, qel::kRuntimeFailure);
            require(machine, writer.writeCell(text, column == columns, separator));
        }
    }
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t column = 1; column <= columns; ++column) {
            qel::fqSend(machine, Q_GETCELLAT, selfOf(machine),
                        {qel::makeInteger(row), qel::makeInteger(column), gqFalse});
            std::vector<uint8_t> text = textOf(machine, machine->accumulator);
            require(machine, writer.writeCell(text, column == columns, separator));
        }
    }
    require(machine, writer.finish());
    qel::fqAnswer(machine, gqTrue);
}
