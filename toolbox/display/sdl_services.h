// What the toolbox shows through SDL besides windows: message boxes and cursors. Each
// call is made only while the sdl backend is in use.
#pragma once

#include <toolbox/alerts.h>
#include <toolbox/cursors.h>

#include <optional>

namespace toolbox::display {

// Shows an alert in an SDL message box and answers the button pressed, or nothing when SDL
// cannot show it.
std::optional<DialogItemIndex> ShowSdlAlert(const alerts::AlertRecord& alert);

// What SDL_CreateCursor takes for a cursor record: a 16-by-16 image whose data and mask
// bits mean what the record's do (black, white, clear or inverted) in the same layout, and
// the hot spot, which SDL wants inside the square, clamped into it.
struct SdlCursorImage {
    UInt8 data[32];
    UInt8 mask[32];
    int hotX; // column of the hot spot, 0 to 15
    int hotY; // row of the hot spot, 0 to 15
};
SdlCursorImage SdlCursorImageOf(const Cursor& record);

// Makes the cursor the SDL cursor (a record's image and mask, or a theme cursor's system
// cursor); false when SDL cannot make it.
bool SetSdlCursor(const cursors::CursorState& state);
// Shows or hides the SDL cursor.
void ShowSdlCursor(bool visible);

} // namespace toolbox::display
