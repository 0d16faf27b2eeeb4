// The proxy table: entries filled from the system's settings, the exception test and the
// route of one transfer (see proxy_table.h).
#include "network/proxy_table.h"

#include <toolbox/system_proxies.h>

#include <cstring>

namespace filmix::network {

namespace {

// value must not be null, since CFGetTypeID cannot take it; the callers test for that first.
bool IsA(const void* value, CFTypeID type) {
    return CFGetTypeID(value) == type;
}

// True when text begins with prefix (the prefix's bytes, case-sensitive).
bool BeginsWith(const char* text, const char* prefix, std::size_t length) {
    // strncmp stops at a NUL, so a text shorter than the prefix simply differs. A length of 0
    // compares equal, which is why an empty exception matches any URL.
    return std::strncmp(text, prefix, length) == 0;
}

} // namespace

// Early returns leave the remaining fields as they were, so the entry should come in with its
// defaults, as TableOfProxies passes it. A missing port key, for example, leaves port 0 beside a
// filled host.
int GetPoxyData(CFDictionaryRef dictionary, ProxyEntry& entry, CFStringRef enableKey, CFStringRef hostKey,
                CFStringRef portKey) {
    const void* enable = CFDictionaryGetValue(dictionary, enableKey);
    if (enable == nullptr) return 0;
    if (IsA(enable, CFNumberGetTypeID()))
        CFNumberGetValue(static_cast<CFNumberRef>(enable), kCFNumberSInt16Type, &entry.enabled);

    const void* host = CFDictionaryGetValue(dictionary, hostKey);
    if (host == nullptr) return 0;
    if (!IsA(host, CFStringGetTypeID())) {
        entry.host[0] = 0;
        entry.port = 0;
        return 0;
    }
    CFStringGetCString(static_cast<CFStringRef>(host), entry.host, sizeof entry.host, kCFStringEncodingASCII);

    const void* port = CFDictionaryGetValue(dictionary, portKey);
    if (port == nullptr) return 0;
    // CFNumberGetValue also answers false when the number does not fit: 8080 is stored, but
    // 5000000000 exceeds 32 bits and becomes 0, so no truncated port is kept.
    if (!IsA(port, CFNumberGetTypeID()) ||
        !CFNumberGetValue(static_cast<CFNumberRef>(port), kCFNumberSInt32Type, &entry.port))
        entry.port = 0;
    return 0;
}

// The four entries are filled independently, so a missing key for one protocol does not affect the
// others.
ProxyTable TableOfProxies(CFDictionaryRef dictionary) {
    ProxyTable table;
    if (dictionary == nullptr) return table;
    GetPoxyData(dictionary, table.ftp, kSCPropNetProxiesFTPEnable, kSCPropNetProxiesFTPProxy,
                kSCPropNetProxiesFTPPort);
    GetPoxyData(dictionary, table.http, kSCPropNetProxiesHTTPEnable, kSCPropNetProxiesHTTPProxy,
                kSCPropNetProxiesHTTPPort);
    GetPoxyData(dictionary, table.https, kSCPropNetProxiesHTTPSEnable, kSCPropNetProxiesHTTPSProxy,
                kSCPropNetProxiesHTTPSPort);
    GetPoxyData(dictionary, table.socks, kSCPropNetProxiesSOCKSEnable, kSCPropNetProxiesSOCKSProxy,
                kSCPropNetProxiesSOCKSPort);
    return table;
}

int ProxyException(CFDictionaryRef dictionary, const char* url) {
    if (dictionary == nullptr) return 0;
    const void* list = CFDictionaryGetValue(dictionary, kSCPropNetProxiesExceptionsList);
    if (list == nullptr || !IsA(list, CFArrayGetTypeID())) return 0;
    const auto* elements = static_cast<CFArrayRef>(list);

    // The host part: three characters after the first ':' or '/', when the URL goes that far.
    const std::size_t length = std::strlen(url);
    const char* host = nullptr;
    if (const char* mark = std::strpbrk(url, ":/"); mark != nullptr && mark + 3 <= url + length)
        host = mark + 3;

    for (CFIndex index = 0; index < CFArrayGetCount(elements); ++index) {
        const void* element = CFArrayGetValueAtIndex(elements, index);
        if (element == nullptr || !IsA(element, CFStringGetTypeID())) continue;
        char text[1024];
        if (!CFStringGetCString(static_cast<CFStringRef>(element), text, sizeof text, kCFStringEncodingASCII))
            continue;
        const std::size_t size = std::strlen(text);
        if (BeginsWith(url, text, size) || (host != nullptr && BeginsWith(host, text, size))) return 1;
    }
    return 0;
}

ProxyRoute ChooseProxy(const ProxyTable& table, CFDictionaryRef dictionary, const char* url) {
    // This comes before the entries are looked at, so SOCKS being on overrides an HTTP, HTTPS or
    // FTP proxy that is on as well.
    if (table.socks.enabled) return {};
    const struct {
        const ProxyEntry& entry;
        const char* prefix;
    } choices[] = {{table.http, "http://"}, {table.https, "https://"}, {table.ftp, "ftp://"}};
    for (const auto& choice : choices)
        if (choice.entry.enabled && BeginsWith(url, choice.prefix, std::strlen(choice.prefix)) &&
            !ProxyException(dictionary, url))
            return {choice.entry.host, choice.entry.port};
    return {};
}

} // namespace filmix::network
