// Writing blocks and runs to a field's block buffer as both importers do: a block header
// per new paragraph block (its run count patched when the next header comes), a text run
// per style change, a picture run per picture, and the closing header at the end.
#pragma once

#include <cstdint>
#include <span>

#include "importers/import_target.h"

namespace scribl::importers {

class BlockWriter {
  public:
    explicit BlockWriter(ImportTarget& target) : target_(target) {}

    // A block header at textOffset for the paragraph record (found or appended); the
    // previous header's run count becomes the number of runs written after it.
    void appendBlock(int32_t textOffset, std::span<const uint8_t> paragraph);
    // A text run at textOffset for the style record (found or appended).
    void appendStyleRun(int32_t textOffset, std::span<const uint8_t> style);
    // A picture run for the item at position (1 on), one placeholder byte at textOffset.
    void appendPictureRun(int32_t textOffset, int32_t position, int32_t width, int32_t height,
                          int32_t alignment);
    // Adds 1 to the text offset of the last record written (the closing header), so that
    // it counts the NUL after the text.
    void countClosingNul();
    // Forgets every block: the next header is written at the start of the buffer.
    void restart();

  private:
    ImportTarget& target_;
    int32_t previousHeader_ = -1;
    int32_t size_ = 0;
};

} // namespace scribl::importers
