// How the process's own start and end reach the program as Apple Events.
//
// PostLaunchEvent turns the command line into the first high-level event: one open
// documents event ('aevt' 'odoc') whose direct object lists the arguments' file
// references (their canonical paths), in order, or one open application event
// ('aevt' 'oapp') when there are none; an argument that names nothing is left out with a
// note on standard error.
// A host posts it before it runs its program, so a loop that waits for the first
// high-level event always finds one.
//
// InstallTerminationHandler makes SIGTERM arrive as one quit event ('aevt' 'quit'): the
// signal handler only notes the request and wakes the waiting loop (an async-signal-safe
// write to the event queue's eventfd); the loop then posts the event. Several signals
// before the loop runs still give one event.
#pragma once

#include <toolbox/types.h>

namespace toolbox::events {

// Posts 'odoc' for arguments 1 to argc - 1 (relative ones from the working folder), or 'oapp'.
TOOLBOX_API OSStatus PostLaunchEvent(int argc, const char* const* argv);
// Installs the SIGTERM handler (once; later calls do nothing).
TOOLBOX_API OSStatus InstallTerminationHandler();

} // namespace toolbox::events
