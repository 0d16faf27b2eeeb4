// The natives of the network scheme object oQTScheme: which URLs it takes, and its start
// and stop, which take the proxy snapshot and switch QuickTime's bandwidth preference to
// overriding the connection speed for as long as the plug-in runs.
#include "native_support.h"
#include "network/network_settings.h"
#include "plugin_stub.h"
#include "qel/native.h"

using namespace filmix::network;

namespace {

// The scheme's prefixes, in lower case.
constexpr const char* kPrefixes[] = {"ftp:", "http:", "https:", "rtsp:"};

// True when url begins with prefix, url's ASCII letters taken in lower case (the C
// locale's mapping, whatever the process's locale).
bool BeginsWithLowered(const char* url, const char* prefix) {
    for (; *prefix != 0; ++url, ++prefix) {
        char c = *url;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false; // the NUL ending a short url differs too
    }
    return true;
}

} // namespace

// ACCEPT(url): BOOLEAN, true for ftp, http, https and rtsp URLs in any letter case; a
// non-STRING raises kRuntimeFailure.
QEL_NATIVE(oQTSchemeAccept) {
    const std::string url = vessa::stringArgument(machine, 1);
    bool accepted = false;
    for (const char* prefix : kPrefixes)
        accepted = accepted || BeginsWithLowered(url.c_str(), prefix);
    vessa::answerBoolean(machine, accepted);
}

// INITIALIZEDATA: notes the bandwidth preference's flag and stores 1 in its place, takes
// the proxy snapshot and applies the stall switch (StartNetworkScheme). Raises nothing.
QEL_NATIVE(oQTSchemeInitializeData) {
    StartNetworkScheme();
}

// TERMINATEDATA: releases the snapshot's dictionary and puts the bandwidth preference's
// flag back (StopNetworkScheme). Raises nothing.
QEL_NATIVE(oQTSchemeTerminateData) {
    StopNetworkScheme();
}
