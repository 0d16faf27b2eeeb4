// The system's proxy settings from the environment (see system_proxies.h).
#include <toolbox/system_proxies.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Answers proxy queries with a dictionary under these keys, taken from an installed override or,
// without one, built from environment variables. On the environment path each variable's text is
// split into scheme, host and port, and a protocol gets its entries only when a host was found.
// The override is shared between threads under one mutex and holds its own reference. The caller
// of the query owns the dictionary it gets and must release it; null means there are no settings
// to report.
const CFStringRef kSCPropNetProxiesHTTPEnable = CFSTR("HTTPEnable");
const CFStringRef kSCPropNetProxiesHTTPProxy = CFSTR("HTTPProxy");
const CFStringRef kSCPropNetProxiesHTTPPort = CFSTR("HTTPPort");
const CFStringRef kSCPropNetProxiesHTTPSEnable = CFSTR("HTTPSEnable");
const CFStringRef kSCPropNetProxiesHTTPSProxy = CFSTR("HTTPSProxy");
const CFStringRef kSCPropNetProxiesHTTPSPort = CFSTR("HTTPSPort");
const CFStringRef kSCPropNetProxiesFTPEnable = CFSTR("FTPEnable");
const CFStringRef kSCPropNetProxiesFTPProxy = CFSTR("FTPProxy");
const CFStringRef kSCPropNetProxiesFTPPort = CFSTR("FTPPort");
const CFStringRef kSCPropNetProxiesSOCKSEnable = CFSTR("SOCKSEnable");
const CFStringRef kSCPropNetProxiesSOCKSProxy = CFSTR("SOCKSProxy");
const CFStringRef kSCPropNetProxiesSOCKSPort = CFSTR("SOCKSPort");
const CFStringRef kSCPropNetProxiesExceptionsList = CFSTR("ExceptionsList");

namespace {

// Held for every read or change of gInstalled, including the retain or release of what it holds.
std::mutex gInstalledMutex;
std::optional<CFDictionaryRef> gInstalled; // set: answered in place of the environment

// The first of the variables that is set and not empty.
std::string_view Variable(std::initializer_list<const char*> names) {
    // The view points into the environment's own storage, so callers must copy what they keep
    // before the environment changes.
    for (const char* name : names)
        if (const char* value = std::getenv(name); value != nullptr && *value != 0) return value;
    return {};
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

struct ProxyValue {
    std::string scheme; // lower case, "" when the value has none
    std::string host;
    std::optional<int> port;
};

// The parts of a proxy value: [scheme://][user[:password]@]host[:port][/...].
ProxyValue ParseProxy(std::string_view text) {
    ProxyValue proxy;
    text = Trimmed(text);
    // Without a marker the scheme stays empty and the whole text is read as host and port.
    if (const std::size_t marker = text.find("://"); marker != std::string_view::npos) {
        for (char c : text.substr(0, marker))
            proxy.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        text.remove_prefix(marker + 3);
    }
    // The path goes first, so an '@' or ':' inside it cannot be taken for the end of credentials
    // or the start of a port.
    text = text.substr(0, text.find_first_of("/?#"));
    // Credentials are dropped. The last '@' counts, so a password holding one does not spill into
    // the host.
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
    std::string_view port;
    // Brackets keep an IPv6 address's colons apart from the port's: "[::1]:3128" gives host "::1"
    // and port 3128. An unclosed bracket leaves the host empty, which PutEntry refuses.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return proxy;
        proxy.host = std::string(text.substr(1, close - 1));
        if (close + 1 < text.size() && text[close + 1] == ':') port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        proxy.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) port = text.substr(colon + 1);
    }
    // At most five digits keeps atoi within int; 99999 passes here but fails the range test below.
    // A bad port is left out while the host stays.
    if (!port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos) {
        const int number = std::atoi(std::string(port).c_str());
        if (number <= 65535) proxy.port = number;
    }
    return proxy;
}

// dictionary[key] := value, the value released here.
void Put(CFMutableDictionaryRef dictionary, CFStringRef key, CFTypeRef value) {
    if (value == nullptr) return;
    // The dictionary's callbacks retain the value, so releasing the creator's reference leaves the
    // dictionary as its owner.
    CFDictionarySetValue(dictionary, key, value);
    CFRelease(value);
}

CFNumberRef Number(int value) {
    const SInt32 number = value;
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
}

// One protocol's entry from a proxy value; false when it names no host (or a text that is
// not UTF-8).
bool PutEntry(CFMutableDictionaryRef dictionary, const ProxyValue& proxy, CFStringRef enable,
              CFStringRef host, CFStringRef port) {
    if (proxy.host.empty()) return false;
    // Made before anything is stored, so a failed conversion cannot leave a protocol enabled
    // without a host.
    CFStringRef name =
        CFStringCreateWithCString(kCFAllocatorDefault, proxy.host.c_str(), kCFStringEncodingUTF8);
    if (name == nullptr) return false;
    Put(dictionary, enable, Number(1));
    Put(dictionary, host, name);
    if (proxy.port) Put(dictionary, port, Number(*proxy.port));
    return true;
}

bool IsSocks(const std::string& scheme) {
    // Exact comparison is enough because ParseProxy has lowered the scheme's capitals.
    return scheme == "socks" || scheme == "socks4" || scheme == "socks4a" || scheme == "socks5" ||
           scheme == "socks5h";
}

// "ExceptionsList" from the no_proxy text; false when it holds no element.
bool PutExceptions(CFMutableDictionaryRef dictionary, std::string_view text) {
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (list == nullptr) return false;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string element(Trimmed(text.substr(0, comma)));
        // Moves past the comma before the checks below, so skipping an element still advances:
        // "a,,b" gives "a" and "b".
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (element.empty()) continue; // an empty element would exempt every URL
        if (element == "*") element.clear();
        // An element that is not valid UTF-8 gives null and is skipped; the others are kept.
        if (CFStringRef string =
                CFStringCreateWithCString(kCFAllocatorDefault, element.c_str(), kCFStringEncodingUTF8)) {
            CFArrayAppendValue(list, string);
            CFRelease(string);
        }
    }
    const bool any = CFArrayGetCount(list) > 0;
    if (any) CFDictionarySetValue(dictionary, kSCPropNetProxiesExceptionsList, list);
    CFRelease(list);
    return any;
}

CFDictionaryRef ProxiesOfEnvironment() {
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (dictionary == nullptr) return nullptr;
    bool any = false;
    // The |= operator does not short-circuit, so every protocol is tried even after one succeeds.
    // Only the lower-case name is read here, since CGI servers store a request's Proxy header as
    // HTTP_PROXY.
    any |= PutEntry(dictionary, ParseProxy(Variable({"http_proxy"})), kSCPropNetProxiesHTTPEnable,
                    kSCPropNetProxiesHTTPProxy, kSCPropNetProxiesHTTPPort);
    any |= PutEntry(dictionary, ParseProxy(Variable({"https_proxy", "HTTPS_PROXY"})),
                    kSCPropNetProxiesHTTPSEnable, kSCPropNetProxiesHTTPSProxy, kSCPropNetProxiesHTTPSPort);
    any |= PutEntry(dictionary, ParseProxy(Variable({"ftp_proxy", "FTP_PROXY"})), kSCPropNetProxiesFTPEnable,
                    kSCPropNetProxiesFTPProxy, kSCPropNetProxiesFTPPort);
    const ProxyValue socks = ParseProxy(Variable({"all_proxy", "ALL_PROXY"}));
    if (IsSocks(socks.scheme))
        any |= PutEntry(dictionary, socks, kSCPropNetProxiesSOCKSEnable, kSCPropNetProxiesSOCKSProxy,
                        kSCPropNetProxiesSOCKSPort);
    any |= PutExceptions(dictionary, Variable({"no_proxy", "NO_PROXY"}));
    // The creation reference passes to the caller. With no entry at all the answer is null, not an
    // empty dictionary.
    if (any) return dictionary;
    CFRelease(dictionary);
    return nullptr;
}

} // namespace

CFDictionaryRef SCDynamicStoreCopyProxies(SCDynamicStoreRef store) {
    if (store != nullptr) return nullptr;
    {
        // The retain happens under the lock; otherwise another thread could replace and free the
        // dictionary between the test and the retain.
        std::lock_guard lock(gInstalledMutex);
        if (gInstalled) return static_cast<CFDictionaryRef>(CFRetain(*gInstalled));
    }
    // Reached with the lock released; the environment is read anew on each call, so nothing is
    // cached.
    return ProxiesOfEnvironment();
}

namespace toolbox::systemconfig {

void InstallProxies(CFDictionaryRef dictionary) {
    // Retained before the old one is released, so installing the same dictionary again cannot free
    // it. The caller keeps its own reference.
    CFRetain(dictionary);
    std::lock_guard lock(gInstalledMutex);
    if (gInstalled) CFRelease(*gInstalled);
    gInstalled = dictionary;
}

void UseEnvironmentProxies() {
    std::lock_guard lock(gInstalledMutex);
    // Drops only the override's reference; dictionaries already handed out hold their own.
    if (gInstalled) CFRelease(*gInstalled);
    gInstalled.reset();
}

} // namespace toolbox::systemconfig
