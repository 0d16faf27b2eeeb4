// Arbitrary bytes as a table file. The reader must report the count first, then only
// cells inside the counted columns and rows, in order, never a separator or line end
// inside a cell, and never read past the bytes it is given (ASan watches the exactly
// sized copy). Every cell also goes through the three byte conversions.
#include <cstdlib>
#include <vector>

#include "table/byte_units.h"
#include "table/table_reader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

class CheckingSink final : public gridle::TableSink {
  public:
    void byteOrderMark() override { check(!counted_); }
    void counted(bool typed, int32_t columns, int32_t rows) override {
        check(!counted_);
        counted_ = true;
        typed_ = typed;
        columns_ = columns;
        rows_ = rows;
        check(columns >= 0 && rows >= 0);
    }
    void type(std::span<const uint8_t> text, int32_t column) override {
        check(counted_ && typed_ && header_ == 0 && column >= 1 && column <= columns_);
        check(gridle::isTypeName(text));
        cellText(text);
    }
    void name(std::span<const uint8_t> text, int32_t column) override {
        check(counted_ && typed_ && column >= 1 && column <= columns_);
        cellText(text);
    }
    void cell(std::span<const uint8_t> text, int32_t column, int32_t row) override {
        check(counted_ && column >= 1 && column <= columns_ && row >= 1 && row <= rows_);
        check(row > lastRow_ || (row == lastRow_ && column > lastColumn_));
        lastRow_ = row;
        lastColumn_ = column;
        cellText(text);
    }
    bool counted() const { return counted_; }

  private:
    void cellText(std::span<const uint8_t> text) {
        for (uint8_t byte : text)
            check(byte != '\n' && byte != 0x0B && byte != 0x1D);
        std::vector<uint16_t> units(text.size() + 1);
        auto count = static_cast<int32_t>(text.size());
        gridle::textMacToUSC2(text.data(), count, units.data());
        gridle::textWinToUSC2(text.data(), count, units.data());
        gridle::textLatin1ToUSC2(text.data(), count, units.data());
    }

    bool counted_ = false;
    bool typed_ = false;
    int header_ = 0;
    int32_t columns_ = 0, rows_ = 0;
    int32_t lastRow_ = 0, lastColumn_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CheckingSink sink;
    gridle::readTable(bytes, sink);
    check(sink.counted());
    return 0;
}
