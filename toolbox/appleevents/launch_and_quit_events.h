// The event loop's side of SIGTERM (launch_and_quit_events.cpp): a pending request becomes
// one quit Apple Event.
#pragma once

namespace toolbox::appleevents {

// Posts the quit event when a termination signal came since the last call.
void ServiceTerminationRequest();

} // namespace toolbox::appleevents
