// Block buffer edits.
#include "edit/block_edits.h"

#include "field/records.h"

#include <algorithm>
#include <array>

namespace scribl::blocks {

namespace {

using records::get32;
using records::kBlockRecordSize;
using records::kRunCount;
using records::kSentinelRunCount;
using records::kTextOffset;
using records::put32;

// One record of the buffer as read: a header with its runs, in stored bytes.
struct Block {
    std::array<uint8_t, kBlockRecordSize> header;
    std::vector<std::array<uint8_t, kBlockRecordSize>> runs;
    int32_t start() const { return get32(header.data(), kTextOffset); }
};

std::array<uint8_t, kBlockRecordSize> recordAt(std::span<const uint8_t> data, size_t at) {
    std::array<uint8_t, kBlockRecordSize> record{};
    std::copy_n(data.begin() + static_cast<ptrdiff_t>(at), kBlockRecordSize, record.begin());
    return record;
}

int32_t offsetOf(const std::array<uint8_t, kBlockRecordSize>& record) {
    return get32(record.data(), kTextOffset);
}
void setOffset(std::array<uint8_t, kBlockRecordSize>& record, int64_t offset) {
    put32(record.data(), kTextOffset, static_cast<int32_t>(offset));
}

} // namespace

std::optional<size_t> checkedLength(std::span<const uint8_t> data) {
    size_t at = 0;
    while (data.size() - at >= kBlockRecordSize) {
        int32_t runs = get32(data.data() + at, kRunCount);
        if (runs == kSentinelRunCount) return at + kBlockRecordSize;
        if (runs < 0 || static_cast<uint64_t>(runs) > (data.size() - at) / kBlockRecordSize - 1)
            return std::nullopt;
        at += kBlockRecordSize * (static_cast<size_t>(runs) + 1);
    }
    return std::nullopt;
}

void shiftForInsertion(std::span<uint8_t> data, int32_t offset, int32_t size) {
    size_t at = 0;
    for (;;) {
        uint8_t* header = data.data() + at;
        int32_t runs = get32(header, kRunCount);
        if (runs == kSentinelRunCount) {
            put32(header, kTextOffset, static_cast<int32_t>(int64_t(get32(header, kTextOffset)) + size));
            return;
        }
        for (int32_t index = 0; index <= runs; ++index) {
            uint8_t* record = header + kBlockRecordSize * static_cast<size_t>(index);
            int32_t start = get32(record, kTextOffset);
            if (start > offset) put32(record, kTextOffset, static_cast<int32_t>(int64_t(start) + size));
        }
        at += kBlockRecordSize * (static_cast<size_t>(runs) + 1);
    }
}

std::vector<uint8_t> afterRemoval(std::span<const uint8_t> data, int32_t offset, int32_t length) {
    // Read the blocks and the sentinel.
    std::vector<Block> read;
    size_t at = 0;
    for (;;) {
        Block block{recordAt(data, at), {}};
        int32_t runs = get32(block.header.data(), kRunCount);
        at += kBlockRecordSize;
        if (runs == kSentinelRunCount) {
            read.push_back(block);
            break;
        }
        for (int32_t index = 0; index < runs; ++index, at += kBlockRecordSize)
            block.runs.push_back(recordAt(data, at));
        read.push_back(std::move(block));
    }
    Block sentinel = read.back();
    read.pop_back();

    const int64_t s = offset, e = int64_t(offset) + length;
    std::vector<Block> kept;
    bool hasPrevious = false; // kept.back() is the previous block
    for (size_t index = 0; index < read.size(); ++index) {
        Block& block = read[index];
        int64_t begin = block.start();
        int64_t end = index + 1 < read.size() ? read[index + 1].start() : sentinel.start();
        if (end <= s) {
            kept.push_back(std::move(block));
            hasPrevious = true;
        } else if (begin > e) {
            setOffset(block.header, begin - length);
            for (auto& run : block.runs)
                setOffset(run, offsetOf(run) - int64_t(length));
            kept.push_back(std::move(block));
            hasPrevious = true;
        } else if (begin > s && end <= e) {
            continue; // wholly removed
        } else {
            for (auto& run : block.runs) {
                int64_t runStart = offsetOf(run);
                if (runStart > s) setOffset(run, runStart > e ? runStart - length : s);
            }
            if (begin <= s || !hasPrevious) {
                if (begin > s) setOffset(block.header, s); // its start went, with nothing before it
                kept.push_back(std::move(block));
                hasPrevious = true;
            } else {
                Block& previous = kept.back();
                previous.runs.insert(previous.runs.end(), block.runs.begin(), block.runs.end());
            }
        }
    }
    setOffset(sentinel.header, int64_t(sentinel.start()) - length);

    // Drop the runs that became empty; a block keeps its last run.
    std::vector<uint8_t> out;
    out.reserve(data.size());
    for (size_t index = 0; index < kept.size(); ++index) {
        Block& block = kept[index];
        int32_t next = index + 1 < kept.size() ? kept[index + 1].start() : sentinel.start();
        std::vector<std::array<uint8_t, kBlockRecordSize>> runs;
        for (size_t run = 0; run < block.runs.size(); ++run) {
            int32_t after = run + 1 < block.runs.size() ? offsetOf(block.runs[run + 1]) : next;
            if (offsetOf(block.runs[run]) != after) runs.push_back(block.runs[run]);
        }
        if (runs.empty() && !block.runs.empty()) runs.push_back(block.runs.back());
        put32(block.header.data(), kRunCount, static_cast<int32_t>(runs.size()));
        out.insert(out.end(), block.header.begin(), block.header.end());
        for (const auto& run : runs)
            out.insert(out.end(), run.begin(), run.end());
    }
    out.insert(out.end(), sentinel.header.begin(), sentinel.header.end());
    return out;
}

} // namespace scribl::blocks
