// The forward search of cMW_File: the pattern prepared last, compared right to left with
// the bad-byte shift of its skip table, from the stream's position on.
//
// The pattern is kept as prepared: a search blind to case lowers the file's bytes only,
// never the pattern, so a pattern with capitals never matches that way ("ABC" finds
// nothing in a file of "abc", while "abc" finds "ABC"). The skip table is indexed by the
// byte's unsigned value; every entry starts at the pattern's length n, then for i = 0 to
// n - 2 skip[pattern[i]] = n - 1 - i, a later occurrence overwriting an earlier one.
//
// After a mismatch of the file byte c against pattern[j] (m = n - 1 the last index) the
// next byte compared lies skip[c] further on, or m - j + 1 when that is more: the window
// then moves on by one. A match leaves the stream just after it; no match leaves it at
// the end of the file. The file is read in blocks; the bytes compared and the positions
// left are those of the byte-by-byte definition.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace merrow {

// A byte table mapping each byte to the one compared with the pattern.
using ByteMap = std::array<uint8_t, 256>;

// The identity map: exact comparison.
const ByteMap& identityMap();

// A prepared search.
struct SearchPattern {
    std::vector<uint8_t> bytes;    // compared as they are
    std::array<int32_t, 256> skip; // by file byte: how far the next comparison moves on
};

SearchPattern prepareSearch(std::vector<uint8_t> bytes);

// What a search found and where it left the stream.
struct SearchOutcome {
    std::optional<int64_t> offset; // the match's first byte, or nothing
    int positioning;               // the result of the last repositioning (0, or -1)
};

// Searches from the stream's position for the pattern, each file byte mapped through
// fold first. Nothing is found when the position cannot be told.
SearchOutcome findForward(FILE* stream, const SearchPattern& pattern, const ByteMap& fold);

} // namespace merrow
