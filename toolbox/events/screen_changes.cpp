// Noticing screen changes and describing them for the display configuration notice.
#include "events/screen_changes.h"

#include "events/apple_event_posting.h"

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>

namespace toolbox::events {

namespace {

// The screens now; the first is the main one.
std::vector<DisplayState> CurrentScreens() {
    std::vector<DisplayState> states;
    for (const Rect& bounds : toolbox::display::ScreenRects())
        states.push_back(DisplayState{bounds, static_cast<UInt16>(states.empty() ? 0x800 : 0)});
    return states;
}

} // namespace

// Screens are paired by position (main first); a screen that came or went pairs with an empty one.
void ChangeScreensAndNotify(const std::function<void()>& change) {
    std::vector<DisplayState> before = CurrentScreens();
    change();
    std::vector<DisplayState> after = CurrentScreens();
    std::size_t count = std::max(before.size(), after.size());
    before.resize(count);
    after.resize(count);
    std::vector<DisplayState> changedBefore, changedAfter;
    for (std::size_t index = 0; index < count; ++index) {
        if (EqualRect(&before[index].bounds, &after[index].bounds) &&
            before[index].flags == after[index].flags)
            continue;
        changedBefore.push_back(before[index]);
        changedAfter.push_back(after[index]);
    }
    if (!changedBefore.empty()) PostDisplayConfigurationEvent(changedBefore, changedAfter);
}

} // namespace toolbox::events
