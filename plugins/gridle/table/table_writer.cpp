// Writing a table file (see table_writer.h).
#include "table/table_writer.h"

#include "table/table_format.h"

namespace gridle {

// Turns cells into their stored bytes and sends everything through one checked write. The first
// failed write sets failed_, and later ones then write nothing and answer false. finish gives up
// the file, so it comes last.
std::string storedCell(std::span<const uint8_t> text) {
    std::string stored(text.begin(), text.end());
    for (char& byte : stored) {
        if (static_cast<uint8_t>(byte) == kTab) byte = static_cast<char>(kStoredTab);
        if (static_cast<uint8_t>(byte) == kCarriageReturn) byte = static_cast<char>(kStoredCarriageReturn);
    }
    return stored;
}

TableFileWriter::TableFileWriter(const char* path) : file_(std::fopen(path, "wb")) {}

bool TableFileWriter::write(const void* bytes, size_t count) {
    if (failed_ || !file_) return false;
    if (count > 0 && std::fwrite(bytes, 1, count, file_.get()) != count) failed_ = true;
    return !failed_;
}

bool TableFileWriter::writeByteOrderMark() {
    return write(kByteOrderMark.data(), kByteOrderMark.size());
}

bool TableFileWriter::writeCell(std::span<const uint8_t> text, bool endsRow, uint8_t separator) {
    std::string stored = storedCell(text);
    uint8_t after = endsRow ? kLineFeed : separator;
    // A two-column row "a", "b" with TAB becomes 61 09 62 0A; an empty cell still writes its one
    // closing byte.
    return write(stored.data(), stored.size()) && write(&after, 1);
}

bool TableFileWriter::finish() {
    if (!file_) return false;
    bool flushed = !failed_ && std::fflush(file_.get()) == 0 && std::ferror(file_.get()) == 0;
    // release empties file_ before the close, so the destructor cannot close the stream again. The
    // close runs even after a failed flush.
    bool closed = std::fclose(file_.release()) == 0;
    return flushed && closed;
}

} // namespace gridle
