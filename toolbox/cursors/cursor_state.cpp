// The cursor: its state, recorded under every backend and handed to SDL under sdl.
#include "display/sdl_services.h"

#include <toolbox/cursors.h>
#include <toolbox/display.h>

#include <cstring>
#include <mutex>

namespace toolbox::cursors {

namespace {

struct SharedCursor {
    std::mutex mutex;
    CursorState state;

    static SharedCursor& Get() {
        static SharedCursor cursor;
        return cursor;
    }
};

bool UsingSdl() {
    return display::CurrentBackend() == display::BackendKind::Sdl;
}

// Replaces the cursor image and shows it on SDL when that is the backend. The backend is
// asked before the cursor's lock is taken: the display lock is never taken inside it.
void SetImage(bool themed, ThemeCursor theme, const Cursor* record) {
    bool sdl = UsingSdl();
    SharedCursor& cursor = SharedCursor::Get();
    std::lock_guard lock(cursor.mutex);
    cursor.state.themed = themed;
    cursor.state.theme = theme;
    if (record) std::memcpy(&cursor.state.record, record, sizeof(Cursor));
    ++cursor.state.changes;
    if (sdl) display::SetSdlCursor(cursor.state);
}

// Changes the level by step, never above 0, and shows the result on SDL.
void ChangeLevel(SInt16 step) {
    bool sdl = UsingSdl();
    SharedCursor& cursor = SharedCursor::Get();
    std::lock_guard lock(cursor.mutex);
    SInt16& level = cursor.state.level;
    if (step > 0 && level < 0) ++level;
    if (step < 0 && level > INT16_MIN) --level;
    if (sdl) display::ShowSdlCursor(cursor.state.Visible());
}

bool IsKnownTheme(ThemeCursor theme) {
    switch (theme) {
    case kThemeArrowCursor:
    case kThemeContextualMenuArrowCursor:
    case kThemeIBeamCursor:
    case kThemeCrossCursor:
    case kThemePlusCursor:
    case kThemeWatchCursor:
    case kThemeClosedHandCursor:
    case kThemeOpenHandCursor:
    case kThemePointingHandCursor:
    case kThemeSpinningCursor:
    case kThemeResizeLeftRightCursor:
    case kThemeNotAllowedCursor:
        return true;
    default:
        return false;
    }
}

} // namespace

// The cursor now.
CursorState CurrentCursor() {
    SharedCursor& cursor = SharedCursor::Get();
    std::lock_guard lock(cursor.mutex);
    return cursor.state;
}

} // namespace toolbox::cursors

using namespace toolbox::cursors;

// The arrow, shown.
void InitCursor() {
    SetImage(true, kThemeArrowCursor, nullptr);
    bool sdl = UsingSdl();
    SharedCursor& cursor = SharedCursor::Get();
    std::lock_guard lock(cursor.mutex);
    cursor.state.level = 0;
    if (sdl) toolbox::display::ShowSdlCursor(true);
}

void SetCursor(const Cursor* record) {
    if (record != nullptr) SetImage(false, kThemeArrowCursor, record);
}

OSStatus SetThemeCursor(ThemeCursor theme) {
    if (!IsKnownTheme(theme)) return paramErr;
    SetImage(true, theme, nullptr);
    return noErr;
}

void HideCursor() {
    ChangeLevel(-1);
}

void ShowCursor() {
    ChangeLevel(1);
}
