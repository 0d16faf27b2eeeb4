// The network scheme's routines that need no machine: the proxy table filled from a
// snapshot, the exception test, each URL's route, and the memory destination's limit.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <toolbox/system_proxies.h>

#include <string>
#include <vector>

#include "../../toolbox/quicktime/loopback_http.h"
#include "network/downloads.h"
#include "network/network_settings.h"
#include "network/proxy_table.h"

namespace {

using namespace filmix::network;

// The caller owns the returned reference. List and Dictionary take it over, so a value passed to
// either must not be released again.
CFTypeRef Number(SInt32 value) {
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
}
// The bytes are read as UTF-8, so "\xC3\xB6" becomes a single character outside ASCII.
CFTypeRef Text(const char* value) {
    return CFStringCreateWithCString(kCFAllocatorDefault, value, kCFStringEncodingUTF8);
}
// Takes over the elements' references: the array retains each one as it is appended, and the
// release after that leaves the array as its owner. The elements must not be null, since CFRelease
// does not accept null.
CFTypeRef List(const std::vector<CFTypeRef>& elements) {
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (CFTypeRef element : elements) {
        CFArrayAppendValue(array, element);
        CFRelease(element);
    }
    return array;
}
// A dictionary of the pairs, each value released here.
CFDictionaryRef Dictionary(const std::vector<std::pair<CFStringRef, CFTypeRef>>& entries) {
    // The type callbacks make the dictionary retain its keys and values. Only the values are
    // released below, because the keys are constants that this code does not own.
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& [key, value] : entries) {
        CFDictionarySetValue(dictionary, key, value);
        CFRelease(value);
    }
    return dictionary;
}

// A copy of a table entry that can be compared: holding the host as a std::string makes the
// defaulted operator compare its text.
struct Entry {
    int16_t enabled;
    std::string host;
    int32_t port;
    bool operator==(const Entry&) const = default;
};
// The host is read up to its terminating zero, so whatever follows in the entry's buffer plays no
// part in a comparison.
Entry Of(const ProxyEntry& entry) {
    return {entry.enabled, entry.host, entry.port};
}

// The proxy table, its dictionary, the installed settings and the environment outlive a test, so
// they are reset after each one, also when an assertion has failed.
class ProxySnapshot : public testing::Test {
  protected:
    void TearDown() override {
        ReleaseProxyDictionary();
        toolbox::systemconfig::UseEnvironmentProxies();
        unsetenv("http_proxy");
    }
};

// Each snapshot replaces the table whole; values of the wrong type fall back as GetPoxyData's
// type rules say.
TEST_F(ProxySnapshot, FillsTheTableFromTheSettings) {
    // Until a dictionary is installed, the settings come from the environment. The URL is split
    // into host and port, and http_proxy must leave the https entry off.
    setenv("http_proxy", "http://127.0.0.1:8080", 1);
    TakeProxySnapshot();
    EXPECT_EQ(Of(gProxies.http), (Entry{1, "127.0.0.1", 8080}));
    EXPECT_EQ(Of(gProxies.https), (Entry{0, "", 0}));
    unsetenv("http_proxy");

    // Each field falls back by itself: a port given as text becomes 0 while the host beside it is
    // kept. The values are created once, with the array, and Dictionary releases them, so a case's
    // entries can be used only once.
    const struct {
        const char* name;
        std::vector<std::pair<CFStringRef, CFTypeRef>> entries;
        Entry http;
    } cases[] = {
        {"port as a string",
         {{kSCPropNetProxiesHTTPEnable, Number(1)},
          {kSCPropNetProxiesHTTPProxy, Text("proxy")},
          {kSCPropNetProxiesHTTPPort, Text("8080")}},
         {1, "proxy", 0}},
        {"host as a number",
         {{kSCPropNetProxiesHTTPEnable, Number(1)},
          {kSCPropNetProxiesHTTPProxy, Number(5)},
          {kSCPropNetProxiesHTTPPort, Number(8080)}},
         {1, "", 0}},
        {"host not ASCII",
         {{kSCPropNetProxiesHTTPEnable, Number(1)},
          {kSCPropNetProxiesHTTPProxy, Text("pr\xC3\xB6xy")},
          {kSCPropNetProxiesHTTPPort, Number(3128)}},
         {1, "", 3128}},
        {"enable not a number",
         {{kSCPropNetProxiesHTTPEnable, Text("yes")}, {kSCPropNetProxiesHTTPProxy, Text("p")}},
         {0, "p", 0}},
        {"no host",
         {{kSCPropNetProxiesHTTPEnable, Number(1)}, {kSCPropNetProxiesHTTPPort, Number(1)}},
         {1, "", 0}},
    };
    for (const auto& c : cases) {
        CFDictionaryRef dictionary = Dictionary(c.entries);
        // The test gives up its own reference before the snapshot is taken, so the installed
        // settings have to stay valid without it.
        toolbox::systemconfig::InstallProxies(dictionary);
        CFRelease(dictionary);
        TakeProxySnapshot();
        EXPECT_EQ(Of(gProxies.http), c.http) << c.name;
    }
    // No settings: every entry off, no dictionary.
    toolbox::systemconfig::InstallProxies(nullptr);
    // The last case left the http entry enabled, so this also shows that a snapshot without
    // settings clears what an earlier one stored.
    TakeProxySnapshot();
    EXPECT_EQ(gProxyDict, nullptr);
    for (const ProxyEntry* entry : {&gProxies.ftp, &gProxies.http, &gProxies.https, &gProxies.socks})
        EXPECT_EQ(Of(*entry), (Entry{0, "", 0}));
}

TEST(ProxyException, MatchesWholeURLsAndHostsByPrefix) {
    const struct {
        std::vector<const char*> elements;
        const char* url;
        int exempt;
    } cases[] = {
        {{"intranet"}, "http://intranet/a", 1},
        {{"intranet"}, "http://Intranet/a", 0}, // case-sensitive
        {{"http://intra"}, "http://intranet/a", 1},
        {{"intra"}, "http://intranet/a", 1}, // a prefix, no wildcards
        {{"net"}, "http://intranet/a", 0},
        {{"x"}, "http:", 0}, // nothing three characters past the ':'
        {{"x"}, "http:/", 0},
        {{""}, "http://intranet/a", 1}, // "*" in the settings: every URL
        {{"elsewhere", "intranet"}, "http://intranet/a", 1},
        {{"http:"}, "http:", 1},
        {{"p"}, "ftp://p", 1},
    };
    for (const auto& c : cases) {
        std::vector<CFTypeRef> elements;
        for (const char* element : c.elements)
            elements.push_back(Text(element));
        // List takes over the strings and Dictionary takes over the list, so releasing the
        // dictionary lets go of everything built for the case.
        CFDictionaryRef dictionary = Dictionary({{kSCPropNetProxiesExceptionsList, List(elements)}});
        EXPECT_EQ(ProxyException(dictionary, c.url), c.exempt) << c.url;
        CFRelease(dictionary);
    }
    // Elements that are no strings or not ASCII are skipped, never taken as the empty one.
    CFDictionaryRef odd =
        Dictionary({{kSCPropNetProxiesExceptionsList, List({Number(1), Text("\xC3\xA9")})}});
    EXPECT_EQ(ProxyException(odd, "http://intranet/a"), 0);
    CFRelease(odd);
    // The text would match the host if it were an element, but a value that is not an array
    // exempts nothing.
    CFDictionaryRef notAList = Dictionary({{kSCPropNetProxiesExceptionsList, Text("intranet")}});
    EXPECT_EQ(ProxyException(notAList, "http://intranet/a"), 0);
    CFRelease(notAList);
    // A null dictionary is what gProxyDict holds when there are no settings, and it must exempt
    // nothing.
    EXPECT_EQ(ProxyException(nullptr, "http://intranet/a"), 0);
}

TEST(ChooseProxy, FollowsTheURLsPrefix) {
    ProxyTable table;
    // snprintf cuts a host too long for the entry's array and still terminates it.
    const auto set = [](ProxyEntry& entry, const char* host, int32_t port) {
        entry.enabled = 1;
        std::snprintf(entry.host, sizeof entry.host, "%s", host);
        entry.port = port;
    };
    set(table.http, "web", 8080);
    set(table.https, "secure", 0);
    set(table.ftp, "files", 2121);
    CFDictionaryRef exceptions = Dictionary({{kSCPropNetProxiesExceptionsList, List({Text("inside")})}});
    const struct {
        const char* url;
        ProxyRoute route;
    } cases[] = {
        {"http://server/a", {"web", 8080}},
        {"https://server/a", {"secure", 0}},
        {"ftp://server/a", {"files", 2121}},
        {"HTTP://server/a", {}},
        {"rtsp://server/a", {}},
        {"http://inside/a", {}},
        {"http:server", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseProxy(table, exceptions, c.url), c.route) << c.url;
    // An enabled socks entry overrides the http one: this URL was routed to "web" in the loop
    // above. The change must come after the loop, because its cases share the table.
    table.socks.enabled = 1;
    EXPECT_EQ(ChooseProxy(table, exceptions, "http://server/a"), ProxyRoute{});
    CFRelease(exceptions);
}

// A memory body may not reach its limit (2^31 - 1 bytes in the loaders): libcurl's write
// error ends the transfer.
TEST(MemoryDestination, RefusesABodyReachingItsLimit) {
    loopback_http::Server server(std::string(1000, 'b'));
    // The body is exactly as long as this limit and is refused, so 1001 below is the smallest
    // limit that accepts 1000 bytes.
    MemoryDestination small(1000);
    EXPECT_EQ(Download(server.URL().c_str(), {}, small), kWriteError);
    MemoryDestination roomy(1001);
    EXPECT_EQ(Download(server.URL().c_str(), {}, roomy), 0);
    EXPECT_EQ(roomy.Size(), 1000u);
    // Release hands the buffer to the caller, who must free it with std::free. The length is given
    // explicitly when the string is built, so no terminating zero is relied on.
    char* bytes = roomy.Release();
    EXPECT_EQ(std::string(bytes, 1000), std::string(1000, 'b'));
    std::free(bytes);
}

} // namespace
