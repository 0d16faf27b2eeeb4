// Block headers and runs in the block buffer.
#include "importers/block_writer.h"

#include "field/records.h"
#include "importers/bounded_numbers.h"

namespace scribl::importers {

namespace records = scribl::records;

// Lays out block headers and runs as records of one size, with size_ following the end of the data
// as either kind is added. appendBlock grows the buffer, patches the run count of the header
// before it and gives the new header a sentinel count, which stays until another header follows.
// countClosingNul changes the newest header, so the closing header has to be written first.
void BlockWriter::appendBlock(int32_t textOffset, std::span<const uint8_t> paragraph) {
    int32_t index = target_.findOrAppendParagraph(paragraph);
    int32_t at = size_;
    target_.setBlockDataSize(saturatingAdd(at, records::kBlockRecordSize));
    target_.editBlocks([&](std::span<uint8_t> bytes) {
        if (bytes.size() < size_t(at) + records::kBlockRecordSize) target_.fail(0x20000001);
        if (previousHeader_ >= 0) {
            // With records of size S, a header at 0 and the next at 3 * S give (3S - 0 - S) / S =
            // 2 runs.
            int32_t runs = (at - previousHeader_ - int32_t(records::kBlockRecordSize)) /
                           int32_t(records::kBlockRecordSize);
            records::put32(bytes.data() + previousHeader_, records::kRunCount, runs);
        }
        auto header = records::blockRecord(textOffset, index, 0, records::kSentinelRunCount);
        std::copy(header.begin(), header.end(), bytes.begin() + at);
    });
    previousHeader_ = at;
    size_ = at + int32_t(records::kBlockRecordSize);
}

void BlockWriter::appendStyleRun(int32_t textOffset, std::span<const uint8_t> style) {
    int32_t index = target_.findOrAppendStyle(style);
    target_.appendBlock(records::blockRecord(textOffset, index, 0, 0));
    size_ = saturatingAdd(size_, records::kBlockRecordSize);
}

void BlockWriter::appendPictureRun(int32_t textOffset, int32_t position, int32_t width, int32_t height,
                                   int32_t alignment) {
    // The complement makes the index negative: position 1 is stored as -2.
    auto run = records::blockRecord(textOffset, ~position, 0, 0);
    records::put16(run.data(), 8, width);
    records::put16(run.data(), 10, height);
    records::put16(run.data(), 12, alignment);
    target_.appendBlock(run);
    size_ = saturatingAdd(size_, records::kBlockRecordSize);
}

void BlockWriter::countClosingNul() {
    target_.editBlocks([&](std::span<uint8_t> bytes) {
        if (previousHeader_ < 0 || bytes.size() < size_t(previousHeader_) + records::kBlockRecordSize)
            target_.fail(0x20000001);
        uint8_t* header = bytes.data() + previousHeader_;
        records::put32(header, records::kTextOffset, saturatingAdd(records::get32(header, 0), 1));
    });
}

void BlockWriter::restart() {
    // With no previous header, the next appendBlock patches nothing.
    previousHeader_ = -1;
    size_ = 0;
}

} // namespace scribl::importers
