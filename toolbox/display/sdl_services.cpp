// Message boxes and cursors through SDL, for the sdl backend.
#include "display/sdl_services.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace toolbox::display {

namespace {

// The SDL flag of an alert type.
Uint32 BoxFlags(AlertType type) {
    switch (type) {
    case kAlertStopAlert:
        return SDL_MESSAGEBOX_ERROR;
    case kAlertCautionAlert:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The SDL system cursor standing for a theme cursor.
SDL_SystemCursor SystemCursorOf(ThemeCursor theme) {
    switch (theme) {
    case kThemeIBeamCursor:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case kThemeCrossCursor:
    case kThemePlusCursor:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kThemeWatchCursor:
        return SDL_SYSTEM_CURSOR_WAIT;
    case kThemeSpinningCursor:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case kThemeClosedHandCursor:
    case kThemeOpenHandCursor:
    case kThemePointingHandCursor:
        return SDL_SYSTEM_CURSOR_HAND;
    case kThemeResizeLeftRightCursor:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case kThemeNotAllowedCursor:
        return SDL_SYSTEM_CURSOR_NO;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The cursor SDL shows now; released when replaced. Used under the cursor's own lock.
SDL_Cursor* shownCursor = nullptr;

} // namespace

// Shows the alert and waits for a button.
std::optional<DialogItemIndex> ShowSdlAlert(const alerts::AlertRecord& alert) {
    std::string text = alert.message;
    if (!alert.explanation.empty()) text += "\n\n" + alert.explanation;
    if (alert.buttons.size() == 1) {
        if (SDL_ShowSimpleMessageBox(BoxFlags(alert.type), "Ostrel", text.c_str(), nullptr) != 0)
            return std::nullopt;
        return alert.buttons[0].item;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const alerts::AlertButton& button : alert.buttons) {
        Uint32 flags = 0;
        if (button.item == alert.defaultButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (button.item == alert.cancelButton) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{flags, button.item, button.text.c_str()});
    }
    SDL_MessageBoxData box{
        BoxFlags(alert.type), nullptr, "Ostrel", text.c_str(), static_cast<int>(buttons.size()),
        buttons.data(),       nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return std::nullopt;
    // Closing the box without a button (-1) reads as its cancel button, else its default.
    if (pressed < 0) return alert.cancelButton != 0 ? alert.cancelButton : alert.defaultButton;
    return static_cast<DialogItemIndex>(pressed);
}

// The record as SDL_CreateCursor takes it.
SdlCursorImage SdlCursorImageOf(const Cursor& record) {
    SdlCursorImage image{};
    std::copy(std::begin(record.data), std::end(record.data), image.data);
    std::copy(std::begin(record.mask), std::end(record.mask), image.mask);
    image.hotX = std::clamp<int>(record.hotSpot.h, 0, 15);
    image.hotY = std::clamp<int>(record.hotSpot.v, 0, 15);
    return image;
}

// Makes the state's cursor SDL's.
bool SetSdlCursor(const cursors::CursorState& state) {
    SDL_Cursor* made = nullptr;
    if (state.themed) {
        made = SDL_CreateSystemCursor(SystemCursorOf(state.theme));
    } else {
        SdlCursorImage image = SdlCursorImageOf(state.record);
        made = SDL_CreateCursor(image.data, image.mask, 16, 16, image.hotX, image.hotY);
    }
    if (made == nullptr) return false;
    SDL_SetCursor(made);
    if (shownCursor != nullptr) SDL_FreeCursor(shownCursor);
    shownCursor = made;
    return true;
}

// Shows or hides SDL's cursor.
void ShowSdlCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace toolbox::display
