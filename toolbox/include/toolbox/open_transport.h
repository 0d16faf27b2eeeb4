// Open Transport: the networking library a program starts before it uses the network and
// closes when done. Linux needs no such start-up: both calls succeed and do nothing,
// unless a test has made the library unavailable, in which case starting it fails.
#pragma once

#include <toolbox/types.h>

struct OTClientContextRecord;
using OTClientContextPtr = OTClientContextRecord*;
using OTInitializationFlags = UInt32;

enum : OSStatus { kOTNotFoundErr = -3201 }; // the library is not available

// Starts Open Transport for a client; *context (when given) is the client's context (null
// here: there is no per-client state).
TOOLBOX_API OSStatus InitOpenTransportInContext(OTInitializationFlags flags, OTClientContextPtr* context);
TOOLBOX_API void CloseOpenTransportInContext(OTClientContextPtr context);

namespace toolbox::net {

// Makes InitOpenTransportInContext fail with kOTNotFoundErr (false) or succeed again
// (true, the default); for tests of a program's handling of a missing network library.
TOOLBOX_API void SetOpenTransportAvailable(bool available);

} // namespace toolbox::net
