// Cursors: the cursor shown over our windows, from a 68-byte cursor record or a theme
// cursor, and whether it is shown.
//
// A Cursor is the classic 16-by-16 one-bit record, read as bytes: 32 bytes of image (16
// rows of 2 bytes, top row first, the most significant bit leftmost), 32 bytes of mask in
// the same layout, then the hot spot (vertical, then horizontal, in memory order). A pixel
// is black where the image bit is set, white where only the mask bit is set, clear where
// neither is, and inverts the screen where the image bit is set without the mask bit.
//
// The cursor level counts HideCursor and ShowCursor: 0 shows the cursor, each HideCursor
// lowers it by one, each ShowCursor raises it again but never above 0; InitCursor sets
// the arrow and level 0. Under the sdl backend the cursor and its visibility are SDL's
// cursor; headless they are only recorded (CurrentCursor). Calls are safe from any thread.
#pragma once

#include <toolbox/types.h>

struct Cursor {
    UInt8 data[32];
    UInt8 mask[32];
    Point hotSpot;
};
static_assert(sizeof(Cursor) == 68, "a cursor record is 68 bytes");
using CursPtr = Cursor*;
using CursHandle = CursPtr*;

// Theme cursors we can show.
using ThemeCursor = UInt32;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeContextualMenuArrowCursor = 3, // shown as the arrow under SDL, which has no such shape
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemeSpinningCursor = 14,
    kThemeResizeLeftRightCursor = 17,
    kThemeNotAllowedCursor = 18
};

// The arrow cursor, shown (level 0).
TOOLBOX_API void InitCursor();
// Makes a copy of the record the cursor; null is ignored.
TOOLBOX_API void SetCursor(const Cursor* cursor);
// Makes a theme cursor the cursor; paramErr for a theme cursor not listed above.
TOOLBOX_API OSStatus SetThemeCursor(ThemeCursor cursor);
// Lowers the cursor level (hides the cursor).
TOOLBOX_API void HideCursor();
// Raises the cursor level, at most to 0 (shows the cursor again at 0).
TOOLBOX_API void ShowCursor();

namespace toolbox::cursors {

// The cursor as the last calls left it.
struct CursorState {
    bool themed = true;                    // a theme cursor (else the record)
    ThemeCursor theme = kThemeArrowCursor; // when themed
    Cursor record{};                       // when not themed
    SInt16 level = 0;                      // 0 shown, below 0 hidden
    UInt32 changes = 0;                    // how many times the cursor was set

    bool Visible() const { return level == 0; }
};

// What the cursor is now.
TOOLBOX_API CursorState CurrentCursor();

} // namespace toolbox::cursors
