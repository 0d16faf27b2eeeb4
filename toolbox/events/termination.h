// The loop's side of SIGTERM: a pending request becomes one quit Apple Event.
#pragma once

namespace toolbox::events {

// Posts the quit event when a termination signal came since the last call.
void ServiceTerminationRequest();

} // namespace toolbox::events
