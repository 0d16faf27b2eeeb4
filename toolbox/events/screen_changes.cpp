// Noticing screen changes and describing them for the display configuration notice.
#include "events/screen_changes.h"

#include "appleevents/events_to_self.h"

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <vector>

namespace toolbox::events {

namespace {

using toolbox::appleevents::DisplayChange;
using toolbox::appleevents::DisplayState;

// The screens now; the first is the main one.
std::vector<DisplayState> CurrentScreens() {
    std::vector<DisplayState> states;
    for (const Rect& bounds : toolbox::display::ScreenRects())
        states.push_back(DisplayState{bounds, states.empty()});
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
    std::vector<DisplayChange> changes;
    for (std::size_t index = 0; index < count; ++index)
        if (!EqualRect(&before[index].bounds, &after[index].bounds) ||
            before[index].mainScreen != after[index].mainScreen)
            changes.push_back(DisplayChange{before[index], after[index]});
    if (!changes.empty()) toolbox::appleevents::PostDisplayConfigurationEvent(changes);
}

} // namespace toolbox::events
