// Launch Services: finding an application by its creator, bundle id or name. No
// application of the system is registered here (programs are started by path through
// the launcher, launcher.h), so every search answers kLSApplicationNotFoundErr.
#pragma once

#include <toolbox/files.h>
#include <toolbox/types.h>

enum : OSStatus { kLSApplicationNotFoundErr = -10814 };

// Finds an application by creator (kLSUnknownCreator for any), bundle id or name (null
// for any); fills appRef when found.
inline constexpr OSType kLSUnknownCreator = 0;
TOOLBOX_API OSStatus LSFindApplicationForInfo(OSType creator, const void* bundleID, const void* name,
                                              FSRef* appRef, void* appURL);
