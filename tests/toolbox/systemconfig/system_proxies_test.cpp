// The system's proxies read from the environment, and a dictionary installed in their place.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <toolbox/system_proxies.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy",
                                  "FTP_PROXY",  "all_proxy",  "ALL_PROXY",   "no_proxy",    "NO_PROXY"};

using Variables = std::map<std::string, std::string>;

// Sets exactly the variables given for the test's scope; the others are unset.
class Environment {
  public:
    explicit Environment(const Variables& values) {
        for (const char* name : kVariables) {
            if (const char* value = getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment() {
        for (const char* name : kVariables)
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

  private:
    std::map<std::string, std::string> saved_;
};

std::optional<std::string> Text(CFDictionaryRef dictionary, CFStringRef key) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return std::nullopt;
    char buffer[256];
    if (!CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8))
        return std::nullopt;
    return std::string(buffer);
}

std::optional<int> Number(CFDictionaryRef dictionary, CFStringRef key) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID()) return std::nullopt;
    SInt32 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    return number;
}

std::vector<std::string> Exceptions(CFDictionaryRef dictionary) {
    std::vector<std::string> elements;
    const auto* list =
        static_cast<CFArrayRef>(CFDictionaryGetValue(dictionary, kSCPropNetProxiesExceptionsList));
    for (CFIndex index = 0; index < CFArrayGetCount(list); ++index) {
        char buffer[256];
        CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, index)), buffer,
                           sizeof buffer, kCFStringEncodingUTF8);
        elements.push_back(buffer);
    }
    return elements;
}

struct Entry {
    std::optional<int> enabled;
    std::optional<std::string> host;
    std::optional<int> port;
    bool operator==(const Entry&) const = default;
};

Entry EntryOf(CFDictionaryRef dictionary, CFStringRef enable, CFStringRef host, CFStringRef port) {
    return {Number(dictionary, enable), Text(dictionary, host), Number(dictionary, port)};
}
Entry HTTP(CFDictionaryRef d) {
    return EntryOf(d, kSCPropNetProxiesHTTPEnable, kSCPropNetProxiesHTTPProxy, kSCPropNetProxiesHTTPPort);
}
Entry HTTPS(CFDictionaryRef d) {
    return EntryOf(d, kSCPropNetProxiesHTTPSEnable, kSCPropNetProxiesHTTPSProxy, kSCPropNetProxiesHTTPSPort);
}
Entry FTP(CFDictionaryRef d) {
    return EntryOf(d, kSCPropNetProxiesFTPEnable, kSCPropNetProxiesFTPProxy, kSCPropNetProxiesFTPPort);
}
Entry SOCKS(CFDictionaryRef d) {
    return EntryOf(d, kSCPropNetProxiesSOCKSEnable, kSCPropNetProxiesSOCKSProxy, kSCPropNetProxiesSOCKSPort);
}
const Entry kNone{};

TEST(SystemProxies, NothingSetGivesNoDictionary) {
    Environment environment(
        Variables{{"HTTP_PROXY", "http://127.0.0.1:9"}, {"all_proxy", "http://127.0.0.1:9"}});
    EXPECT_EQ(SCDynamicStoreCopyProxies(nullptr), nullptr); // neither is read as a proxy
}

// Each variable's value parsed into its entry: host without credentials, the port only when
// named.
TEST(SystemProxies, EntriesComeFromTheirVariables) {
    const struct {
        Variables variables;
        Entry (*entry)(CFDictionaryRef);
        Entry expected;
    } cases[] = {
        {{{"http_proxy", "http://127.0.0.1:8080"}}, HTTP, {1, "127.0.0.1", 8080}},
        {{{"http_proxy", "http://user:secret@proxy.example:3128/"}}, HTTP, {1, "proxy.example", 3128}},
        {{{"http_proxy", "proxy.example"}}, HTTP, {1, "proxy.example", std::nullopt}},
        {{{"http_proxy", "[::1]:8000"}}, HTTP, {1, "::1", 8000}},
        {{{"HTTPS_PROXY", "http://secure.example:443"}}, HTTPS, {1, "secure.example", 443}},
        {{{"https_proxy", "http://lower:1"}, {"HTTPS_PROXY", "http://upper:2"}}, HTTPS, {1, "lower", 1}},
        {{{"FTP_PROXY", "files.example:21"}}, FTP, {1, "files.example", 21}},
        {{{"all_proxy", "socks5h://sock.example:1080"}}, SOCKS, {1, "sock.example", 1080}},
        {{{"ALL_PROXY", "socks://sock.example"}}, SOCKS, {1, "sock.example", std::nullopt}},
        {{{"http_proxy", "http://proxy.example:notaport"}, {"ftp_proxy", "x:1"}},
         HTTP,
         {1, "proxy.example", std::nullopt}},
        {{{"http_proxy", "http://:8080"}, {"ftp_proxy", "x:1"}}, HTTP, kNone},
    };
    for (const auto& c : cases) {
        Environment environment(c.variables);
        CFDictionaryRef proxies = SCDynamicStoreCopyProxies(nullptr);
        ASSERT_NE(proxies, nullptr) << c.variables.begin()->second;
        EXPECT_EQ(c.entry(proxies), c.expected) << c.variables.begin()->second;
        CFRelease(proxies);
    }
    // Credentials never reach the dictionary.
    Environment environment(Variables{{"http_proxy", "http://user:secret@proxy.example:3128/"}});
    CFDictionaryRef proxies = SCDynamicStoreCopyProxies(nullptr);
    EXPECT_EQ(HTTPS(proxies), kNone);
    EXPECT_EQ(SOCKS(proxies), kNone);
    EXPECT_EQ(CFDictionaryGetCount(proxies), 3);
    CFRelease(proxies);
}

TEST(SystemProxies, ExceptionsSplitAtCommas) {
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"intranet", {"intranet"}},
        {"localhost, .example.org ,127.0.0.1", {"localhost", ".example.org", "127.0.0.1"}},
        {"a,,b, ,", {"a", "b"}}, // empty ones never become the element that exempts everything
        {"*", {""}},
    };
    for (const auto& c : cases) {
        Environment environment(Variables{{"no_proxy", c.text}});
        CFDictionaryRef proxies = SCDynamicStoreCopyProxies(nullptr);
        ASSERT_NE(proxies, nullptr) << c.text;
        EXPECT_EQ(Exceptions(proxies), c.expected) << c.text;
        CFRelease(proxies);
    }
    Environment environment(Variables{{"NO_PROXY", " , "}});
    EXPECT_EQ(SCDynamicStoreCopyProxies(nullptr), nullptr);
}

TEST(SystemProxies, AnInstalledDictionaryStandsInForTheEnvironment) {
    Environment environment(Variables{{"http_proxy", "http://127.0.0.1:8080"}});
    CFMutableDictionaryRef installed = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(installed, kSCPropNetProxiesHTTPProxy, CFSTR("installed"));
    toolbox::systemconfig::InstallProxies(installed);
    CFRelease(installed);
    CFDictionaryRef proxies = SCDynamicStoreCopyProxies(nullptr);
    EXPECT_EQ(Text(proxies, kSCPropNetProxiesHTTPProxy), "installed");
    CFRelease(proxies);
    toolbox::systemconfig::InstallProxies(nullptr);
    EXPECT_EQ(SCDynamicStoreCopyProxies(nullptr), nullptr);
    toolbox::systemconfig::UseEnvironmentProxies();
    proxies = SCDynamicStoreCopyProxies(nullptr);
    EXPECT_EQ(HTTP(proxies), (Entry{1, "127.0.0.1", 8080}));
    CFRelease(proxies);
}

} // namespace
