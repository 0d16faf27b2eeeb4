// The proxy table: which proxy, if any, a download goes through.
//
// A snapshot of the system's proxy settings (toolbox/system_proxies.h) is copied into one
// entry per protocol when the network scheme starts; each transfer then picks its proxy
// from the entries by the URL's prefix, unless the dictionary's "ExceptionsList" exempts
// the URL. Prefixes and exceptions are compared byte for byte, case-sensitive, so a URL
// whose scheme is written in capitals ("HTTP://") and rtsp URLs always go direct; so does
// every URL while the SOCKS entry is on, since transfers speak no SOCKS.
#pragma once

#include <toolbox/core_foundation.h>

#include <cstdint>
#include <string>

namespace filmix::network {

// One protocol's proxy as the system set it.
struct ProxyEntry {
    char host[1024] = {}; // ASCII, NUL-terminated; "" when none
    int32_t port = 0;     // 0: the proxy's default port
    int16_t enabled = 0;  // non-zero when the system has this proxy on
};

struct ProxyTable {
    ProxyEntry ftp, http, https, socks;
};

// Where one transfer goes: through the proxy host at port, or direct when host is "".
struct ProxyRoute {
    std::string host;
    int32_t port = 0; // 0: not set
    bool operator==(const ProxyRoute&) const = default;
};

// Fills entry from the dictionary's three keys: the enable number (16-bit; another kind
// leaves the flag), the host string (ASCII; text that is not, or does not fit, leaves it
// empty; another kind empties host and port) and the port number (32-bit; another kind
// gives 0). Each step needs its key: the first one absent ends the fill. Returns 0.
int GetPoxyData(CFDictionaryRef dictionary, ProxyEntry& entry, CFStringRef enableKey, CFStringRef hostKey,
                CFStringRef portKey);

// The table a snapshot dictionary gives (all entries off for none).
ProxyTable TableOfProxies(CFDictionaryRef dictionary);

// 1 when an element of the dictionary's "ExceptionsList" begins url (NUL-terminated) or
// begins the text three characters after url's first ':' or '/' (the host of
// "http://host/path"), else 0. Elements that are no strings, or not ASCII text of at most
// 1023 characters, are skipped; the empty element exempts every URL. When fewer than three
// characters follow the ':' or '/', only the whole URL is compared.
int ProxyException(CFDictionaryRef dictionary, const char* url);

// The route for url: SOCKS on means direct; else the first of HTTP ("http://"), HTTPS
// ("https://") and FTP ("ftp://") that is on, whose prefix url has, and that the
// exceptions do not exempt url from.
ProxyRoute ChooseProxy(const ProxyTable& table, CFDictionaryRef dictionary, const char* url);

} // namespace filmix::network
