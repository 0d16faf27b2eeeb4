// Block buffer edits.
#include "edit/block_edits.h"

#include "field/records.h"

#include <cstdint>
#include <cstring>

namespace scribl::blocks {

namespace {

using records::get32;
using records::kBlockRecordSize;
using records::kRunCount;
using records::kSentinelRunCount;
using records::kTextOffset;
using records::put32;

} // namespace

// Walks from header to header, each followed by as many run records as it counts, and returns the
// length up to and including the sentinel record. Bytes after the sentinel are ignored; data that
// ends before one gives nothing.
std::optional<size_t> checkedLength(std::span<const uint8_t> data) {
    size_t at = 0;
    while (data.size() - at >= kBlockRecordSize) {
        int32_t runs = get32(data.data() + at, kRunCount);
        if (runs == kSentinelRunCount) return at + kBlockRecordSize;
        // Dividing the space left avoids a product that could overflow, and the 1 taken off is the
        // header itself: with room for 3 records, at most 2 runs pass. This also keeps at within
        // data.size(), so the subtraction in the loop condition cannot wrap.
        if (runs < 0 || static_cast<uint64_t>(runs) > (data.size() - at) / kBlockRecordSize - 1)
            return std::nullopt;
        at += kBlockRecordSize * (static_cast<size_t>(runs) + 1);
    }
    return std::nullopt;
}

// There are no bounds checks here: the data must end in a sentinel and have valid run counts, as
// checkedLength establishes.
void shiftForInsertion(std::span<uint8_t> data, int32_t offset, int32_t size) {
    size_t at = 0;
    for (;;) {
        uint8_t* header = data.data() + at;
        int32_t runs = get32(header, kRunCount);
        if (runs == kSentinelRunCount) {
            // The sentinel moves whatever the offset, since its text offset is the end of the last
            // block.
            put32(header, kTextOffset, static_cast<int32_t>(int64_t(get32(header, kTextOffset)) + size));
            return;
        }
        // Index 0 is the header, so a block's start and its runs' starts follow the same rule.
        for (int32_t index = 0; index <= runs; ++index) {
            uint8_t* record = header + kBlockRecordSize * static_cast<size_t>(index);
            int32_t start = get32(record, kTextOffset);
            // A record starting exactly at offset stays, so the inserted text falls inside it.
            // Inserting 3 at 5 leaves a start of 5 alone and turns 6 into 9.
            if (start > offset) put32(record, kTextOffset, static_cast<int32_t>(int64_t(start) + size));
        }
        at += kBlockRecordSize * (static_cast<size_t>(runs) + 1);
    }
}

std::vector<uint8_t> afterRemoval(std::span<const uint8_t> data, int32_t offset, int32_t length) {
    // The removed text is the half-open range from s to e, held in 64 bits so that the sum cannot
    // overflow.
    const int64_t s = offset, e = int64_t(offset) + length;
    std::vector<uint8_t> out;
    out.reserve(data.size());
    auto append = [&](size_t at) {
        out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at),
                   data.begin() + static_cast<ptrdiff_t>(at + kBlockRecordSize));
    };
    auto moveLast = [&](int64_t to) {
        put32(out.data() + out.size() - kBlockRecordSize, kTextOffset, int32_t(to));
    };

    // First pass: blocks kept, moved, dropped or joined, in order.
    size_t previous = SIZE_MAX; // byte position in out of the previous kept block's header
    size_t at = 0;
    for (;;) {
        int32_t runs = get32(data.data() + at, kRunCount);
        if (runs == kSentinelRunCount) break;
        size_t next = at + kBlockRecordSize * (static_cast<size_t>(runs) + 1);
        int64_t begin = get32(data.data() + at, kTextOffset);
        int64_t end = get32(data.data() + next, kTextOffset);
        if (end <= s) {
            previous = out.size();
            for (size_t record = at; record < next; record += kBlockRecordSize)
                append(record);
        } else if (begin > e) {
            previous = out.size();
            for (size_t record = at; record < next; record += kBlockRecordSize) {
                append(record);
                moveLast(int64_t(get32(data.data() + record, kTextOffset)) - length);
            }
        } else if (begin > s && end <= e) {
            // wholly removed
        } else {
            // A block that lost its start but not its end joins the previous kept block. Removing
            // 10 to 20 joins a block of 15 to 30 to the one before it, while a block of 10 to 20
            // keeps its header, because its start is not past s.
            bool joins = begin > s && previous != SIZE_MAX;
            if (!joins) {
                previous = out.size();
                append(at);
                if (begin > s) moveLast(s); // its start went, with nothing before it
            } else {
                uint8_t* header = out.data() + previous;
                // The previous kept block is the last one in out, so the runs appended below land
                // directly behind its own and match the raised count.
                put32(header, kRunCount, get32(header, kRunCount) + runs);
            }
            for (size_t record = at + kBlockRecordSize; record < next; record += kBlockRecordSize) {
                append(record);
                int64_t start = get32(data.data() + record, kTextOffset);
                // With s = 10 and e = 20, a run start of 5 stays, 15 collapses to 10 and 26
                // becomes 16.
                if (start > s) moveLast(start > e ? start - length : s);
            }
        }
        at = next;
    }
    append(at);
    moveLast(int64_t(get32(data.data() + at, kTextOffset)) - length);

    // Second pass, in place: drop the runs that became empty; a block keeps its last run.
    size_t write = 0, read = 0;
    // write never passes read, so each record is moved down before anything overwrites it.
    while (get32(out.data() + read, kRunCount) != kSentinelRunCount) {
        int32_t runs = get32(out.data() + read, kRunCount);
        size_t header = write;
        std::memmove(out.data() + write, out.data() + read, kBlockRecordSize);
        write += kBlockRecordSize;
        read += kBlockRecordSize;
        int32_t kept = 0;
        for (int32_t run = 0; run < runs; ++run, read += kBlockRecordSize) {
            // The record after this run: the next run, or the next header (not yet moved).
            int32_t after = get32(out.data() + read + kBlockRecordSize, kTextOffset);
            bool last = run + 1 == runs;
            // A run is empty when the next record starts at the same offset. With runs at 0, 10
            // and 10 and the next header at 16, the first run at 10 goes and the second stays. The
            // last run survives even when empty if no other was kept.
            if (get32(out.data() + read, kTextOffset) == after && !(last && kept == 0)) continue;
            std::memmove(out.data() + write, out.data() + read, kBlockRecordSize);
            write += kBlockRecordSize;
            ++kept;
        }
        // The count is written only now, when the number of surviving runs is known.
        put32(out.data() + header, kRunCount, kept);
    }
    // The loop stops with read at the sentinel, which must follow the last kept record; the resize
    // then cuts off the leftovers.
    std::memmove(out.data() + write, out.data() + read, kBlockRecordSize);
    out.resize(write + kBlockRecordSize);
    return out;
}

} // namespace scribl::blocks
