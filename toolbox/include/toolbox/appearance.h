// Appearance Manager: a program registers as a client of the system's look before it
// draws and unregisters when it ends. Our drawing always has that look, so registering
// only counts the clients (tests see that start-up and shut-down pair up).
#pragma once

#include <toolbox/types.h>

TOOLBOX_API OSStatus RegisterAppearanceClient();
TOOLBOX_API OSStatus UnregisterAppearanceClient();

namespace toolbox::appearance {

// Registrations not yet matched by an unregistration.
TOOLBOX_API int ClientCount();

} // namespace toolbox::appearance
