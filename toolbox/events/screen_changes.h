// Screen changes: whatever changes the screens (a script, full screen, the SDL backend)
// goes through here, so that a change is noticed once and posted as 'cnfg'.
#pragma once

#include <functional>

namespace toolbox::events {

// Runs change, then posts the display configuration notice when the screens differ.
void ChangeScreensAndNotify(const std::function<void()>& change);

} // namespace toolbox::events
