// Reading a table file's bytes: two passes over the data, the first counting rows and
// columns and deciding whether the first two rows are the type and name rows, the second
// handing every cell to a sink. The reader knows nothing of qel; the plug-in's native
// sends the sink's calls on to the table object, and the fuzz target runs it alone.
#pragma once

#include <cstdint>
#include <span>

namespace gridle {

// Where the reader reports. Cells are views into the data, valid during the call only.
class TableSink {
  public:
    virtual ~TableSink() = default;
    // The data began with the byte-order mark: it is UTF-8.
    virtual void byteOrderMark() = 0;
    // Once, before any cell: whether the first two rows are types and names, the most
    // cells in any row, and the number of data rows.
    virtual void counted(bool typed, int32_t columns, int32_t rows) = 0;
    virtual void type(std::span<const uint8_t> text, int32_t column) = 0;
    virtual void name(std::span<const uint8_t> text, int32_t column) = 0;
    // A data cell; column and row count from 1 (row 1 is the first data row).
    virtual void cell(std::span<const uint8_t> text, int32_t column, int32_t row) = 0;
};

// Reads the table in data, turning stored 0x0B and 0x1D bytes inside cells into CR and
// TAB in place. Trailing 0x0A, 0x0B and 0x0D bytes are ignored. Errors of the sink pass
// through; the cells already reported stay reported.
void readTable(std::span<uint8_t> data, TableSink& sink);

// True when text, upper-cased, is one of the five type names.
bool isTypeName(std::span<const uint8_t> text);

} // namespace gridle
