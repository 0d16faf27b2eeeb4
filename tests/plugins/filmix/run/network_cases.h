// The network scheme and its loaders through real sends, for either build (run/ and edit/
// include this file): ACCEPT, the bandwidth preference kept across the scheme's start and
// stop, downloads into files and memory from servers the tests start on 127.0.0.1 (HTTP,
// HTTPS with a self-signed certificate, FTP, a stalled peer, a stand-in proxy), and the
// qel loaders of the scheme object.
//
// Each test points XDG_CONFIG_HOME at its own folder, installs the proxy dictionary it
// wants (none by default) and starts the scheme itself, since the element protocol that
// will start it is not there yet; the stall switch makes a stalled transfer end within a
// second or two.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <toolbox/quicktime_preferences.h>
#include <toolbox/safe_transfers.h>
#include <toolbox/system_proxies.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>

#include "../../../toolbox/quicktime/loopback_http.h"
#include "filmix_support.h"
#include "scratch_folder.h"

#ifndef LOOPBACK_SERVERS_SCRIPT
#define LOOPBACK_SERVERS_SCRIPT OSTREL_SOURCE_FOLDER "/tests/toolbox/urlaccess/loopback_servers.py"
#endif
#include "../../../toolbox/urlaccess/loopback_servers.h"

namespace filmix_network_test {

using namespace filmix_test;
namespace fs = std::filesystem;

constexpr int kLoader = 0, kURL = 1, kPath = 2, kScheme = 6;
constexpr int32_t kMarker = 77; // ERRORNUMBER before a load
constexpr int32_t kCouldNotConnect = 7, kHTTPError = 22, kWriteError = 23, kTimedOut = 28,
                  kUnsupportedProtocol = 1, kPeerNotVerified = 60;

// Bytes that are the same in every run.
inline std::string RandomBytes(std::size_t count) {
    std::mt19937 generator(70);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// A port on 127.0.0.1 that refuses connections (bound, then closed).
inline int ClosedPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// A peer that takes connections (the kernel completes them) and never says a word.
class StalledPeer {
  public:
    StalledPeer() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(socket_, 4);
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~StalledPeer() { close(socket_); }
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/sound"; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

// Standard error captured into a file for a scope.
class CapturedStandardError {
  public:
    explicit CapturedStandardError(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~CapturedStandardError() { restore(); }
    std::string text() {
        restore();
        return harness::ScratchFolder::contents(path_);
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

class FilmixNetwork : public FilmixTest {
  protected:
    void SetUp() override {
        FilmixTest::SetUp();
        if (const char* value = getenv("XDG_CONFIG_HOME")) savedConfig = value;
        setenv("XDG_CONFIG_HOME", scratch.pathOf("config").c_str(), 1);
        toolbox::systemconfig::InstallProxies(nullptr);
        ASSERT_EQ(runIn(kFilmix, [&] { roots[kScheme] = qel::fqFetch(machine, fx::Q_OQTSCHEME); }), 0);
    }
    void TearDown() override {
        if (started) EXPECT_EQ(sendIn(kFilmix, fx::Q_TERMINATEDATA, roots[kScheme], {}), 0);
        toolbox::systemconfig::UseEnvironmentProxies();
        toolbox::net::SetTransferLimits(limits);
        unsetenv(filmixStallVariable);
        if (savedConfig)
            setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        FilmixTest::TearDown();
    }

    // Sends INITIALIZEDATA to the scheme (TERMINATEDATA follows after the test).
    void start() {
        ASSERT_EQ(sendIn(kFilmix, fx::Q_INITIALIZEDATA, roots[kScheme], {}), 0);
        started = true;
    }
    void stop() {
        ASSERT_EQ(sendIn(kFilmix, fx::Q_TERMINATEDATA, roots[kScheme], {}), 0);
        started = false;
    }

    // roots[kLoader] := a new loader of the class with ERRORNUMBER kMarker.
    void freshLoader(uint16_t classId) {
        roots[kLoader] = createIn(kFilmix, classId);
        setFieldFx(roots[kLoader], fx::Q_ERRORNUMBER, integer(kMarker));
    }
    // LOAD(url, path) to the disk loader in roots[kLoader]; answers what the send raised.
    int32_t load(const std::string& url, const std::string& path) {
        roots[kURL] = string(url);
        roots[kPath] = string(path);
        return sendIn(kFilmix, fx::Q_LOAD, roots[kLoader], {roots[kURL], roots[kPath]});
    }
    // QTLOAD(url) to the memory loader in roots[kLoader].
    int32_t qtload(const std::string& url) {
        roots[kURL] = string(url);
        return sendIn(kFilmix, fx::Q_QTLOAD, roots[kLoader], {roots[kURL]});
    }
    Value loaderField(uint16_t id) { return fieldFx(roots[kLoader], id); }
    Value errorNumber() { return loaderField(fx::Q_ERRORNUMBER); }
    // The bytes behind the memory loader's DATA (nullopt when it is no live buffer).
    std::optional<std::string> loadedBytes() {
        const Value data = loaderField(fx::Q_DATA);
        if (data.tag != qel::kTagPointer) return std::nullopt;
        const char* bytes = nullptr;
        uint32_t length = 0;
        if (run([&] { bytes = static_cast<const char*>(fqLookupBuffer(machine, data.payload, &length)); }) !=
            0)
            return std::nullopt;
        return std::string(bytes, length);
    }
    // Downloads url both ways with fresh loaders: the file's bytes (nullopt when no file) and
    // the memory's, with each loader's ERRORNUMBER (kMarker: untouched).
    struct BothWays {
        int32_t diskError = 0, memoryError = 0;
        std::optional<std::string> file, memory;
        std::optional<std::string> path; // PATH's text; nullopt for NONE (read at once: a STRING moves)
        Value data{};
    };
    BothWays loadBothWays(const std::string& url) {
        BothWays got;
        const std::string path = scratch.pathOf("download-" + std::to_string(++downloads));
        freshLoader(fx::Q_CQTDISKSTUFF);
        EXPECT_EQ(load(url, path), 0);
        got.diskError = qel::integerOf(errorNumber());
        if (const Value path = loaderField(fx::Q_PATH); path != gqVoid) got.path = textOf(path);
        if (fs::exists(path)) got.file = harness::ScratchFolder::contents(path);
        freshLoader(fx::Q_CQTMEMORYSTUFF);
        EXPECT_EQ(qtload(url), 0);
        got.memoryError = qel::integerOf(errorNumber());
        got.memory = loadedBytes();
        got.data = loaderField(fx::Q_DATA);
        if (got.memory) EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), 0);
        return got;
    }

    // Installs a proxy dictionary of the entries (key, value) given.
    static void installProxies(std::initializer_list<std::pair<CFStringRef, CFTypeRef>> entries) {
        CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
            kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        for (const auto& [key, value] : entries) {
            CFDictionarySetValue(dictionary, key, value);
            CFRelease(value);
        }
        toolbox::systemconfig::InstallProxies(dictionary);
        CFRelease(dictionary);
    }
    static CFTypeRef number(SInt32 value) {
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    }
    static CFTypeRef text(const char* value) {
        return CFStringCreateWithCString(kCFAllocatorDefault, value, kCFStringEncodingUTF8);
    }
    static CFTypeRef list(std::initializer_list<const char*> elements) {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        for (const char* element : elements) {
            CFTypeRef made = text(element);
            CFArrayAppendValue(array, made);
            CFRelease(made);
        }
        return array;
    }

    static constexpr const char* filmixStallVariable = "OSTREL_NETWORK_STALL_SECONDS";
    harness::ScratchFolder scratch;
    std::optional<std::string> savedConfig;
    toolbox::net::TransferLimits limits = toolbox::net::CurrentTransferLimits();
    bool started = false;
    int downloads = 0;
};

TEST_F(FilmixNetwork, AcceptTakesNetworkSchemesInAnyCase) {
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {{"FTP://x", true},    {"http://x", true}, {"HTTPS://x", true}, {"rtsp:x", true},
                 {"file://x", false},  {"ftp", false},     {"", false},         {"htt", false},
                 {"xhttp://x", false}, {"Rtsp://x", true}};
    for (const auto& c : cases) {
        roots[kURL] = string(c.url);
        Value answer{};
        ASSERT_EQ(sendIn(kFilmix, fx::Q_ACCEPT, roots[kScheme], {roots[kURL]}, &answer), 0) << c.url;
        EXPECT_EQ(answer, qel::makeBoolean(c.accepted)) << c.url;
    }
    EXPECT_EQ(sendIn(kFilmix, fx::Q_ACCEPT, roots[kScheme], {integer(3)}), qel::kRuntimeFailure);
}

// The scheme's start stores 1 as the bandwidth preference's flag; its stop puts back what
// was there (0 when there was no preference). A stop without a start, and a second start,
// lose nothing.
TEST_F(FilmixNetwork, BandwidthPreferenceReadsBackAsBefore) {
    const auto flag = [] {
        QTAtomContainer stored = nullptr;
        if (GetQuickTimePreference(MakeFourCharCode("bwmg"), &stored) != noErr) return -1;
        SInt32 size = 0;
        Ptr data = nullptr;
        const QTAtom atom =
            QTFindChildByID(stored, kParentAtomIsContainer, MakeFourCharCode("bwmg"), 1, nullptr);
        int read = -2;
        if (atom != 0 && QTGetAtomDataPtr(stored, atom, &size, &data) == noErr && size == 2) read = data[0];
        QTDisposeAtomContainer(stored);
        return read;
    };
    ASSERT_EQ(flag(), -1); // none yet in this test's folder
    start();
    EXPECT_EQ(flag(), 1);
    stop();
    EXPECT_EQ(flag(), 0);

    // A stored 1 stays 1 through start and stop; a stored 0 is 1 while the scheme runs.
    for (const int before : {1, 0}) {
        QTAtomContainer made = nullptr;
        ASSERT_EQ(QTNewAtomContainer(&made), noErr);
        const unsigned char data[2] = {static_cast<unsigned char>(before), 0};
        ASSERT_EQ(
            QTInsertChild(made, kParentAtomIsContainer, MakeFourCharCode("bwmg"), 1, 0, 2, data, nullptr),
            noErr);
        ASSERT_EQ(SetQuickTimePreference(MakeFourCharCode("bwmg"), made), noErr);
        QTDisposeAtomContainer(made);
        stop(); // a stop without a start leaves the preference alone
        EXPECT_EQ(flag(), before);
        start();
        start(); // a second start keeps the flag from before the first
        EXPECT_EQ(flag(), 1);
        stop();
        EXPECT_EQ(flag(), before);
    }
}

// Downloads are byte-equal with what was served: 1 MiB of random bytes, nothing (an empty
// file, SIZE 0), and the same through a redirect.
TEST_F(FilmixNetwork, DownloadsKeepTheServedBytes) {
    start();
    const std::string random = RandomBytes(1 << 20);
    loopback_http::Server big(random), empty(""), redirecting("unused");
    redirecting.redirectTo = big.URL();
    const struct {
        const char* name;
        std::string url, expected;
    } cases[] = {
        {"1 MiB", big.URL(), random}, {"empty", empty.URL(), ""}, {"302", redirecting.URL(), random}};
    for (const auto& c : cases) {
        BothWays got = loadBothWays(c.url);
        EXPECT_EQ(got.diskError, kMarker) << c.name;
        EXPECT_EQ(got.memoryError, kMarker) << c.name;
        EXPECT_TRUE(got.file == c.expected) << c.name;
        EXPECT_TRUE(got.memory == c.expected) << c.name;
        EXPECT_EQ(got.path.value_or("").rfind(scratch.root(), 0), 0u) << c.name;
    }
    // The memory loader's SIZE is the body's length.
    freshLoader(fx::Q_CQTMEMORYSTUFF);
    ASSERT_EQ(qtload(empty.URL()), 0);
    EXPECT_EQ(loaderField(fx::Q_SIZE), integer(0));
    ASSERT_EQ(qtload(big.URL()), 0); // the empty data is freed once the new data is in place
    EXPECT_EQ(loaderField(fx::Q_SIZE), integer(1 << 20));
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), 0);
}

// Failures go to ERRORNUMBER, never raised, and leave PATH, DATA and SIZE as they were and
// no file where none was written.
TEST_F(FilmixNetwork, FailuresAreStoredAndChangeNothingElse) {
    setenv(filmixStallVariable, "1", 1);
    start();
    loopback_http::Server server("served"), toFile("unused");
    toFile.redirectTo = "file:///etc/hostname";
    StalledPeer stalled;
    const std::string longURL = server.URL("/" + std::string(1024 - server.URL("/").size(), 'a'));
    ASSERT_EQ(longURL.size(), 1024u);
    const struct {
        const char* name;
        std::string url;
        int32_t expected;
    } cases[] = {
        {"404", server.URL("/nothing"), kHTTPError},
        {"redirect to file:", toFile.URL(), kUnsupportedProtocol},
        {"closed port", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/sound", kCouldNotConnect},
        {"1024-byte URL", longURL, qel::kRuntimeFailure},
        {"file URL", "file:///etc/hostname", kUnsupportedProtocol},
    };
    for (const auto& c : cases) {
        const auto requestsBefore = server.Requests().size();
        BothWays got = loadBothWays(c.url);
        EXPECT_EQ(got.diskError, c.expected) << c.name;
        EXPECT_EQ(got.memoryError, c.expected) << c.name;
        EXPECT_EQ(got.file, std::nullopt) << c.name;
        EXPECT_EQ(got.path, std::nullopt) << c.name;
        EXPECT_EQ(got.data, gqVoid) << c.name;
        if (c.expected == qel::kRuntimeFailure)
            EXPECT_EQ(server.Requests().size(), requestsBefore) << "no request";
    }

    // A stall ends within the shortened limit.
    const auto began = std::chrono::steady_clock::now();
    BothWays got = loadBothWays(stalled.URL());
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    EXPECT_EQ(got.diskError, kTimedOut);
    EXPECT_EQ(got.memoryError, kTimedOut);

    // A path of 1024 bytes, a folder that is not there, arguments that are no STRINGs.
    freshLoader(fx::Q_CQTDISKSTUFF);
    EXPECT_EQ(load(server.URL(), "/" + std::string(1023, 'p')), 0);
    EXPECT_EQ(errorNumber(), integer(qel::kRuntimeFailure));
    EXPECT_EQ(load(server.URL(), scratch.pathOf("missing/file")), 0);
    EXPECT_EQ(errorNumber(), integer(kWriteError));
    EXPECT_EQ(loaderField(fx::Q_PATH), gqVoid);
    setFieldFx(roots[kLoader], fx::Q_ERRORNUMBER, integer(kMarker));
    EXPECT_EQ(sendIn(kFilmix, fx::Q_LOAD, roots[kLoader], {integer(1), integer(2)}), 0);
    EXPECT_EQ(errorNumber(), integer(qel::kRuntimeFailure));
    freshLoader(fx::Q_CQTMEMORYSTUFF);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTLOAD, roots[kLoader], {gqVoid}), 0);
    EXPECT_EQ(errorNumber(), integer(qel::kRuntimeFailure));
}

// An FTP server's file loads; an HTTPS server whose certificate nobody vouches for is refused.
TEST_F(FilmixNetwork, FTPLoadsAndUnverifiedTLSIsRefused) {
    start();
    fs::create_directories(scratch.pathOf("ftp"));
    scratch.write("ftp/clip.mov", "frames over ftp");
    loopback_servers::Server ftp({"ftp", scratch.pathOf("ftp"), "someone", "secret"});
    ASSERT_NE(ftp.Port(), 0);
    BothWays got = loadBothWays("ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/clip.mov");
    EXPECT_EQ(got.file, "frames over ftp");
    EXPECT_EQ(got.memory, "frames over ftp");

    fs::create_directories(scratch.pathOf("tls"));
    loopback_servers::Server https({"https", scratch.pathOf("tls")});
    ASSERT_NE(https.Port(), 0);
    got = loadBothWays("https://127.0.0.1:" + std::to_string(https.Port()) + "/");
    EXPECT_EQ(got.diskError, kPeerNotVerified);
    EXPECT_EQ(got.memoryError, kPeerNotVerified);
    EXPECT_EQ(got.file, std::nullopt);
}

// The proxy each transfer takes, seen by a stand-in proxy that records what reaches it.
TEST_F(FilmixNetwork, TransfersGoThroughTheProxyTheSnapshotNames) {
    loopback_http::Server origin("origin"), proxy("proxied");
    const SInt32 proxyPort = std::stoi(proxy.URL("/").substr(17)); // after "http://127.0.0.1:"
    const std::string url = origin.URL();
    const std::string capitals = "HTTP" + url.substr(4);
    const std::string https = "https" + url.substr(4);
    const struct {
        const char* name;
        bool socks, exempt, https;
        std::string url;
        std::string proxyLine; // "" when the transfer goes direct
    } cases[] = {
        {"http through the HTTP proxy", false, false, false, url, "GET " + url},
        {"HTTP:// in capitals goes direct", false, false, false, capitals, ""},
        {"an exempt host goes direct", false, true, false, url, ""},
        {"SOCKS on: direct", true, false, false, url, ""},
        {"https as CONNECT", false, false, true, https, "CONNECT " + https.substr(8, https.find("/", 8) - 8)},
    };
    for (const auto& c : cases) {
        CFStringRef enable = c.https ? kSCPropNetProxiesHTTPSEnable : kSCPropNetProxiesHTTPEnable;
        CFStringRef host = c.https ? kSCPropNetProxiesHTTPSProxy : kSCPropNetProxiesHTTPProxy;
        CFStringRef port = c.https ? kSCPropNetProxiesHTTPSPort : kSCPropNetProxiesHTTPPort;
        installProxies({{enable, number(1)},
                        {host, text("127.0.0.1")},
                        {port, number(proxyPort)},
                        {kSCPropNetProxiesSOCKSEnable, number(c.socks ? 1 : 0)},
                        {kSCPropNetProxiesExceptionsList, list({c.exempt ? "127.0.0.1" : "elsewhere"})}});
        start();
        const auto before = proxy.Requests().size();
        BothWays got = loadBothWays(c.url);
        stop();
        const std::vector<loopback_http::Request> seen = proxy.Requests();
        if (c.proxyLine.empty()) {
            EXPECT_EQ(seen.size(), before) << c.name;
            EXPECT_EQ(got.memory, "origin") << c.name;
        } else {
            ASSERT_EQ(seen.size(), before + 2) << c.name; // the disk and the memory loader
            EXPECT_EQ(seen.back().method + " " + seen.back().path, c.proxyLine) << c.name;
        }
    }
}

// QTDELETEDATA frees the data and sets DATA to NONE; NONE or a stale id raise. No trace of
// libcurl's reaches standard error.
TEST_F(FilmixNetwork, DeleteDataFreesOnceAndNothingIsTraced) {
    start();
    loopback_http::Server server("some data");
    CapturedStandardError captured(scratch.pathOf("stderr"));
    freshLoader(fx::Q_CQTMEMORYSTUFF);
    ASSERT_EQ(qtload(server.URL()), 0);
    const std::string trace = captured.text();
    EXPECT_EQ(trace, "");
    EXPECT_EQ(loadedBytes(), "some data");
    const Value data = loaderField(fx::Q_DATA);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), 0);
    EXPECT_EQ(loaderField(fx::Q_DATA), gqVoid);
    EXPECT_EQ(loaderField(fx::Q_SIZE), integer(9)); // SIZE stays
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), qel::kRuntimeFailure);
    setFieldFx(roots[kLoader], fx::Q_DATA, data);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), qel::kRuntimeFailure);
    setFieldFx(roots[kLoader], fx::Q_DATA, qel::makeValue(qel::kTagPointer, 0x7FFF1234));
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), qel::kRuntimeFailure);
}

// The scheme object's qel loaders: a loaded loader for a good URL (its data a buffer the
// kernel compiles), and for a 404 ERRORNUMBER 22 with no file left in the cache.
TEST_F(FilmixNetwork, SchemeLoadersAnswerLoadedOrFailedLoaders) {
    start();
    const std::string cache = scratch.pathOf("cache") + "/";
    fs::create_directories(cache);
    roots[kPath] = string(cache);
    Value helper{};
    ASSERT_EQ(run([&] { helper = qel::fqFetch(machine, Q_OURLTESTHELPER); }), 0);
    ASSERT_EQ(raised(Q_STARTCACHE, helper, {roots[kPath]}), 0);
    loopback_http::Server server("module Loaded: \"hello from the network\";");

    roots[kURL] = string(server.URL());
    ASSERT_EQ(sendIn(kFilmix, fx::Q_LOADTOMEMORY, roots[kScheme], {roots[kURL]}, &roots[kLoader]), 0);
    EXPECT_EQ(errorNumber(), integer(0));
    ASSERT_EQ(run([&] { helper = qel::fqFetch(machine, Q_OURLTESTHELPER); }), 0);
    Value compiled{};
    ASSERT_EQ(
        runIn(HARNESS_MODULE, [&] { compiled = qel::fqSend(machine, Q_COMPILE, helper, {roots[kLoader]}); }),
        0);
    EXPECT_EQ(textOf(compiled), "hello from the network");
    EXPECT_EQ(sendIn(kFilmix, fx::Q_QTDELETEDATA, roots[kLoader], {}), 0);

    ASSERT_EQ(sendIn(kFilmix, fx::Q_LOADTODISK, roots[kScheme], {roots[kURL]}, &roots[kLoader]), 0);
    EXPECT_EQ(errorNumber(), integer(0));
    const std::string path = textOf(loaderField(fx::Q_PATH));
    EXPECT_EQ(path.rfind(cache, 0), 0u) << path;
    EXPECT_EQ(harness::ScratchFolder::contents(path), "module Loaded: \"hello from the network\";");
    fs::remove(path);

    roots[kURL] = string(server.URL("/nothing"));
    ASSERT_EQ(sendIn(kFilmix, fx::Q_LOADTODISK, roots[kScheme], {roots[kURL]}, &roots[kLoader]), 0);
    EXPECT_EQ(errorNumber(), integer(kHTTPError));
    EXPECT_TRUE(fs::is_empty(cache));
    ASSERT_EQ(sendIn(kFilmix, fx::Q_LOADTOMEMORY, roots[kScheme], {roots[kURL]}, &roots[kLoader]), 0);
    EXPECT_EQ(errorNumber(), integer(kHTTPError));
    EXPECT_EQ(loaderField(fx::Q_DATA), gqVoid);
}

} // namespace filmix_network_test
