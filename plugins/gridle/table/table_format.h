// The table file: a tab-separated UTF-8 text of one row of column types, one row of
// column names and one line per table row.
//
//   EF BB BF                      the byte-order mark (always written; optional on reading)
//   type<sep>type...<LF>          "BOOLEAN", "CHARACTER", "INTEGER", "REAL" or "STRING"
//   name<sep>name...<LF>
//   cell<sep>cell...<LF>          one line per row, the last one included
//
// Inside a cell a TAB is stored as 0x1D and a CR as 0x0B, so that neither splits the
// cell; every other byte (LF included) is stored as it is. The separator is TAB unless
// the table names another single byte; reading splits cells at TAB only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace gridle {

inline constexpr std::array<uint8_t, 3> kByteOrderMark{0xEF, 0xBB, 0xBF};

inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kLineFeed = 0x0A;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kStoredCarriageReturn = 0x0B; // a CR inside a cell, as stored
inline constexpr uint8_t kStoredTab = 0x1D;            // a TAB inside a cell, as stored

inline constexpr std::array<std::string_view, 5> kTypeNames{"BOOLEAN", "CHARACTER", "INTEGER", "REAL",
                                                            "STRING"};

// Character set codes of a table (its GETCHARACTERSET).
enum CharacterSet : int32_t {
    kMacRoman = 1,
    kWindowsLatin = 2,
    kLatin1 = 3,
    kShiftJIS = 4,
    kUTF8 = 5,
};

// True when the data begins with the byte-order mark.
inline bool startsWithByteOrderMark(std::span<const uint8_t> data) {
    return data.size() >= kByteOrderMark.size() && data[0] == kByteOrderMark[0] &&
           data[1] == kByteOrderMark[1] && data[2] == kByteOrderMark[2];
}

} // namespace gridle
