// The Apple Events the toolbox itself sends to the program: the launch event, quit on
// SIGTERM, and the display configuration notice after a screen change. Each goes through
// the Apple Event Manager's queue of events sent to this process (appleevents.h).
#pragma once

#include <toolbox/appleevents.h>

#include <span>
#include <string>

namespace toolbox::events {

// 'odoc' with the paths that name items, in order, or 'oapp' when none does.
OSStatus PostLaunchAppleEvent(std::span<const std::string> paths);
OSStatus PostQuitApplicationEvent();
// One entry per screen that changed.
OSStatus PostDisplayConfigurationEvent(std::span<const toolbox::appleevents::DisplayChange> changes);

} // namespace toolbox::events
