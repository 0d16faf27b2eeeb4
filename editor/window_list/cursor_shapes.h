// The program's own cursor shapes: four cross-hairs (plain, and with a plus, a diagonal
// cross or a minus badge at the bottom right), the hand and three magnifying glasses.
#pragma once

#include <toolbox/cursors.h>

#include <array>
#include <cstdint>

namespace editor::cursor_shapes {

// A cursor from its 16 image rows, 16 mask rows and hot spot (vertical, horizontal).
constexpr Cursor make(const std::array<uint16_t, 16>& data, const std::array<uint16_t, 16>& mask, SInt16 v,
                      SInt16 h) {
    Cursor cursor{};
    for (int row = 0; row < 16; ++row) {
        // The high byte goes first, so bit 15 of a row is its leftmost pixel: row 6 of kCross,
        // 0xFDF8, becomes data[12] = 0xFD and data[13] = 0xF8.
        cursor.data[2 * row] = static_cast<UInt8>(data[row] >> 8);
        cursor.data[2 * row + 1] = static_cast<UInt8>(data[row] & 0xFF);
        cursor.mask[2 * row] = static_cast<UInt8>(mask[row] >> 8);
        cursor.mask[2 * row + 1] = static_cast<UInt8>(mask[row] & 0xFF);
    }
    cursor.hotSpot = Point{v, h};
    return cursor;
}

// The opaque 7 × 7 badge square of the badged cross-hairs.
constexpr std::array<uint16_t, 16> kBadgeMask{0, 0,      0,      0,      0,      0,      0,      0,
                                              0, 0x007F, 0x007F, 0x007F, 0x007F, 0x007F, 0x007F, 0x007F};
// Fills the ring as well as the handle. A pixel set here but clear in the image is drawn white, so
// the glass is opaque: row 1 is 0x3FC0 against the image's 0x30C0, which leaves columns 4 to 7
// white.
constexpr std::array<uint16_t, 16> kLensMask{0x0F00, 0x3FC0, 0x7FE0, 0x7FE0, 0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0,
                                             0x7FE0, 0x7FE0, 0x3FF0, 0x0F38, 0x001C, 0x000E, 0x0007, 0x0002};

// The plus is centred on row 12, column 12, the middle of the badge square, with a white border
// one pixel wide. The arms of the cross stay outside the mask.
inline constexpr Cursor kCrossAdd = make({0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0xFDF8, 0x0200,
                                          0x0200, 0x0200, 0x0208, 0x0208, 0x023E, 0x0008, 0x0008, 0x0000},
                                         kBadgeMask, 6, 6);
// The empty mask is 16 zero rows, so the set pixels invert the screen instead of painting it
// black. Row 6, 0xFDF8, leaves out column 6, so the pixel under the hot spot stays untouched.
inline constexpr Cursor kCross = make({0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0xFDF8, 0x0200, 0x0200,
                                       0x0200, 0x0200, 0x0200, 0x0200, 0x0000, 0x0000, 0x0000},
                                      {}, 6, 6);
inline constexpr Cursor kCrossIntersect =
    make({0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0xFDF8, 0x0200, 0x0200, 0x0200, 0x0222, 0x0214,
          0x0208, 0x0014, 0x0022, 0x0000},
         kBadgeMask, 6, 6);
inline constexpr Cursor kCrossSubtract =
    make({0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0x0200, 0xFDF8, 0x0200, 0x0200, 0x0200, 0x0200, 0x0200,
          0x023E, 0x0000, 0x0000, 0x0000},
         kBadgeMask, 6, 6);
// The hot spot is the left one of the two top pixels: 0x0180 sets columns 7 and 8 of row 0.
inline constexpr Cursor kHand = make({0x0180, 0x1A70, 0x2648, 0x264A, 0x124D, 0x1249, 0x6809, 0x9801, 0x8802,
                                      0x4002, 0x2002, 0x2004, 0x1004, 0x0808, 0x0408, 0x0408},
                                     {0x0180, 0x1BF0, 0x3FF8, 0x3FFA, 0x1FFF, 0x1FFF, 0x6FFF, 0xFFFF, 0xFFFE,
                                      0x7FFE, 0x3FFE, 0x3FFC, 0x1FFC, 0x0FF8, 0x07F8, 0x07F8},
                                     0, 7);
// The ring spans rows and columns 0 to 11, so its middle falls between pixels 5 and 6; the hot
// spot takes 6.
inline constexpr Cursor kLensMinus = make({0x0F00, 0x30C0, 0x4020, 0x4020, 0x8010, 0x9F90, 0x9F90, 0x8010,
                                           0x4020, 0x4020, 0x30F0, 0x0F38, 0x001C, 0x000E, 0x0007, 0x0002},
                                          kLensMask, 6, 6);
inline constexpr Cursor kLensNone = make({0x0F00, 0x30C0, 0x4020, 0x4020, 0x8010, 0x8010, 0x8010, 0x8010,
                                          0x4020, 0x4020, 0x30F0, 0x0F38, 0x001C, 0x000E, 0x0007, 0x0002},
                                         kLensMask, 6, 6);
// The upright is 0x0600, columns 5 and 6, in rows 3 to 8; it crosses the minus bar in rows 5 and
// 6.
inline constexpr Cursor kLensPlus = make({0x0F00, 0x30C0, 0x4020, 0x4620, 0x8610, 0x9F90, 0x9F90, 0x8610,
                                          0x4620, 0x4020, 0x30F0, 0x0F38, 0x001C, 0x000E, 0x0007, 0x0002},
                                         kLensMask, 6, 6);

} // namespace editor::cursor_shapes
