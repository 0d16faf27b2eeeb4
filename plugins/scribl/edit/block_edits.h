// Keeping a field's block buffer in step with edits of its text (records.h has the
// layout: block headers each followed by their runs, ended by the sentinel header whose
// text offset is the text length + 1).
//
// Both edits first read the whole buffer and check it: every header's run count fits the
// buffer and the sentinel ends it. A buffer that does not is left as it is and the edit
// fails, so a malformed stored field is never half-changed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scribl::blocks {

// The records' byte length up to and including the sentinel header; nothing when the
// data holds no well-formed sequence of blocks ended by one.
std::optional<size_t> checkedLength(std::span<const uint8_t> data);

// Text of size bytes inserted at offset: every header and run whose offset is greater than
// offset moves up by size, the sentinel always. Text inserted where a run or block begins
// joins it. data must have passed checkedLength.
void shiftForInsertion(std::span<uint8_t> data, int32_t offset, int32_t size);

// The records after length bytes at offset are removed from the text, in one pass over
// data (which must have passed checkedLength): blocks wholly inside the range go; a block
// whose start was removed joins the block before it (which keeps its paragraph); offsets
// past the range move down, those inside it come to its start; then every run whose range
// became empty goes, but a block keeps its last run.
std::vector<uint8_t> afterRemoval(std::span<const uint8_t> data, int32_t offset, int32_t length);

} // namespace scribl::blocks
