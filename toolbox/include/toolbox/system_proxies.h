// SystemConfiguration's proxy settings: the dictionary of the system's proxies, read from
// the process environment, the way Linux programs are told of their proxies.
//
//   http_proxy                   the HTTP entry   (HTTPEnable, HTTPProxy, HTTPPort)
//   https_proxy, HTTPS_PROXY     the HTTPS entry  (HTTPSEnable, HTTPSProxy, HTTPSPort)
//   ftp_proxy, FTP_PROXY         the FTP entry    (FTPEnable, FTPProxy, FTPPort)
//   all_proxy, ALL_PROXY         the SOCKS entry  (SOCKSEnable, SOCKSProxy, SOCKSPort),
//                                only when its scheme is a socks one (socks, socks4,
//                                socks4a, socks5, socks5h)
//   no_proxy, NO_PROXY           "ExceptionsList": the elements between commas, blanks
//                                around them trimmed, empty ones dropped; "*" becomes the
//                                empty element, which exempts every URL
//
// The lower-case name is read first. HTTP_PROXY in capitals is not read: a web server's
// programs get the request's "Proxy:" header under that name. A proxy value is a URL
// ("http://user:secret@host:3128/") or a bare "host:port"; an entry holds the enable flag
// (the number 1), the host (an IPv6 host without its brackets) and, when the value names
// one, the port as a number. Credentials are never copied into the dictionary. A value
// that names no host gives no entry. Nothing set gives no dictionary (null).
//
// Tests may install a dictionary (or null) that every call answers in place of the
// environment's until they take it back.
#pragma once

#include <toolbox/core_foundation.h>

struct SCDynamicStoreObject;
using SCDynamicStoreRef = const SCDynamicStoreObject*;

// The proxy dictionary's keys.
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesHTTPEnable;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesHTTPProxy;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesHTTPPort;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesHTTPSEnable;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesHTTPSProxy;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesHTTPSPort;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesFTPEnable;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesFTPProxy;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesFTPPort;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesSOCKSEnable;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesSOCKSProxy;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesSOCKSPort;
TOOLBOX_API extern const CFStringRef kSCPropNetProxiesExceptionsList;

// A new dictionary of the system's proxies (the caller releases it), or null when none is
// set. Only the null store (the process's own view) is known.
TOOLBOX_API CFDictionaryRef SCDynamicStoreCopyProxies(SCDynamicStoreRef store);

namespace toolbox::systemconfig {

// From now on SCDynamicStoreCopyProxies answers dictionary (retained here; null: no
// proxies) instead of reading the environment.
TOOLBOX_API void InstallProxies(CFDictionaryRef dictionary);
// Back to the environment; the installed dictionary is released.
TOOLBOX_API void UseEnvironmentProxies();

} // namespace toolbox::systemconfig
