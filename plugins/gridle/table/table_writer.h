// Writing a table file: the byte-order mark, then rows of cells, each cell's TAB and CR
// stored as 0x1D and 0x0B. Every write, the flush and the close are checked: a full disk
// or a failing device is reported, never taken for a written file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace gridle {

// A cell's bytes as stored: a copy with TAB as 0x1D and CR as 0x0B (the cell itself is
// left as it was).
std::string storedCell(std::span<const uint8_t> text);

class TableFileWriter {
  public:
    // Creates or truncates the file at path; opened() tells whether that worked.
    explicit TableFileWriter(const char* path);
    bool opened() const { return file_ != nullptr; }
    // Each answers false once any write has failed (and writes nothing more).
    bool writeByteOrderMark();
    // The cell's stored form, then the separator, or LF when it ends its row.
    bool writeCell(std::span<const uint8_t> text, bool endsRow, uint8_t separator);
    // Flushes and closes; false when that or any earlier write failed. The destructor
    // closes a file that was not finished (an error on the way out).
    bool finish();

  private:
    bool write(const void* bytes, size_t count);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    bool failed_ = false;
};

} // namespace gridle
