// Network transfers' one safe set-up: every libcurl easy handle the toolbox makes for a
// URL comes from NewSafeEasy, so every transfer verifies TLS peers and host names, treats
// an HTTP status of 400 or more as a failure, follows at most kMostRedirects redirects and
// never one to a local file, gives up connecting after the connect time-out and gives up a
// transfer that moves fewer than the stall rate's bytes a second for the stall time-out.
//
// The time-outs are process-wide settings, read when a handle is made, so tests can
// shorten them around the transfers they start. All calls are safe from any thread.
#pragma once

#include <toolbox/types.h>

#include <string>
#include <string_view>

typedef void CURL; // libcurl's easy handle

namespace toolbox::net {

inline constexpr long kMostRedirects = 10;
// The schemes a redirect may lead to, whatever the first URL's scheme was.
inline constexpr const char* kRedirectSchemes = "http,https,ftp";

struct TransferLimits {
    long connectSeconds = 30; // connecting (name look-up included) takes at most this
    long stallSeconds = 60;   // a transfer slower than stallBytesPerSecond for this long ends
    long stallBytesPerSecond = 1;
};

// The limits handles are made with, and new ones (for tests); SetTransferLimits answers
// the limits it replaced.
TOOLBOX_API TransferLimits CurrentTransferLimits();
TOOLBOX_API TransferLimits SetTransferLimits(const TransferLimits& limits);

// The URL's scheme in lower case, "" when it has none (no ':' or a character a scheme
// cannot hold before it).
TOOLBOX_API std::string SchemeOf(std::string_view url);

// A new easy handle for url (NUL-terminated) allowed to start at the comma-separated
// schemes (a subset of "http,https,ftp,rtsp,file"), with the safe options above; curl's global
// state is set up on first use. Null when curl cannot make one. The caller frees it with
// curl_easy_cleanup.
TOOLBOX_API CURL* NewSafeEasy(const char* url, const char* schemes);

// Sends the transfer of easy through the HTTP proxy at host (port 0: the proxy's default
// port) or, for an empty host, straight to the server. Either way libcurl's own reading of
// proxy variables (http_proxy, no_proxy...) is switched off: the caller's choice is the
// only one.
TOOLBOX_API void SetTransferProxy(CURL* easy, const char* host, long port);

} // namespace toolbox::net
