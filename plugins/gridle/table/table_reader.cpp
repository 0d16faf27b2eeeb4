// Reading a table file's bytes (see table_reader.h).
#include "table/table_reader.h"

#include <algorithm>

#include "table/table_format.h"

namespace gridle {

namespace {

bool isLineEnd(uint8_t byte) {
    return byte == kLineFeed || byte == kCarriageReturn;
}

// The data without the line-end bytes (and stored CRs) it ends with.
std::span<uint8_t> withoutTrailingLineEnds(std::span<uint8_t> data) {
    size_t length = data.size();
    while (length > 0 && (data[length - 1] == kLineFeed || data[length - 1] == kStoredCarriageReturn ||
                          data[length - 1] == kCarriageReturn))
        --length;
    return data.first(length);
}

// The position after the line end at at (a CR followed by an LF is one line end).
size_t afterLineEnd(std::span<const uint8_t> data, size_t at) {
    if (data[at] == kCarriageReturn && at + 1 < data.size() && data[at + 1] == kLineFeed) return at + 2;
    return at + 1;
}

struct Counts {
    bool typed = false;
    int32_t columns = 0;
    int32_t rows = 0;
};

// Calls onCell(text, endsRow) for each tab- or line-separated cell of the data, in order;
// the last cell ends the last row. With restoreStored, stored CRs and tabs inside cells are
// made real ones before their cell is passed on.
template <typename OnCell> void forEachCell(std::span<uint8_t> data, bool restoreStored, OnCell&& onCell) {
    size_t cellStart = 0;
    size_t at = 0;
    while (true) {
        const bool atEnd = at == data.size();
        const uint8_t byte = atEnd ? 0 : data[at];
        if (!atEnd && byte != kTab && !isLineEnd(byte)) {
            if (restoreStored && byte == kStoredCarriageReturn) data[at] = kCarriageReturn;
            if (restoreStored && byte == kStoredTab) data[at] = kTab;
            ++at;
            continue;
        }
        onCell(std::span<const uint8_t>(data.subspan(cellStart, at - cellStart)), atEnd || isLineEnd(byte));
        if (atEnd) return;
        at = isLineEnd(byte) ? afterLineEnd(data, at) : at + 1;
        cellStart = at;
    }
}

// The counting pass. Counts stay far below INT32_MAX: a cell takes at least one byte or
// one separator, and the data handed in is at most an int32_t in size.
Counts countTable(std::span<uint8_t> data) {
    Counts counts;
    bool firstRowTyped = true;
    int32_t cellsInRow = 0;
    int32_t rows = 0;
    forEachCell(data, false, [&](std::span<const uint8_t> text, bool endsRow) {
        ++cellsInRow;
        if (rows == 0 && !isTypeName(text)) firstRowTyped = false;
        if (!endsRow) return;
        counts.columns = std::max(counts.columns, cellsInRow);
        cellsInRow = 0;
        ++rows;
    });
    counts.typed = firstRowTyped && rows >= 2;
    counts.rows = counts.typed ? rows - 2 : rows;
    return counts;
}

} // namespace

bool isTypeName(std::span<const uint8_t> text) {
    for (std::string_view name : kTypeNames) {
        if (name.size() != text.size()) continue;
        bool same = std::equal(name.begin(), name.end(), text.begin(), [](char expected, uint8_t byte) {
            uint8_t upper = byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 'a' + 'A') : byte;
            return static_cast<uint8_t>(expected) == upper;
        });
        if (same) return true;
    }
    return false;
}

void readTable(std::span<uint8_t> data, TableSink& sink) {
    if (startsWithByteOrderMark(data)) {
        data = data.subspan(kByteOrderMark.size());
        sink.byteOrderMark();
    }
    data = withoutTrailingLineEnds(data);
    if (data.empty()) {
        sink.counted(false, 0, 0);
        return;
    }
    Counts counts = countTable(data);
    sink.counted(counts.typed, counts.columns, counts.rows);

    int32_t column = 1;
    int32_t row = 1;
    forEachCell(data, true, [&](std::span<const uint8_t> text, bool endsRow) {
        if (!counts.typed)
            sink.cell(text, column, row);
        else if (row == 1)
            sink.type(text, column);
        else if (row == 2)
            sink.name(text, column);
        else
            sink.cell(text, column, row - 2);
        if (endsRow) {
            ++row;
            column = 1;
        } else {
            ++column;
        }
    });
}

} // namespace gridle
