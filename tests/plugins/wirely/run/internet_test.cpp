// The internet plug-in's playback build through real sends: downloads, posts and uploads
// against servers on 127.0.0.1 (on this machine and on a worker machine), their reports
// through Idle and DONE, aborts and deletes during a transfer, the records refused, ping
// with a recording ping program, the online test, the dial-up natives and the runtime
// hooks.
#define QEL_STUB_QUALIFIED
#include "RunWirely_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace W = qel_module_RunWirely;

namespace {
constexpr const char* kWirelyModule = "RunWirely";
} // namespace

#include "wirely_fixture.h"

namespace wirely_test {
namespace {

class Wirely : public WirelyTest {};

TEST_F(Wirely, DownloadsCreateOrReplaceTheFileAndReportAtEveryIdle) {
    loopback_http::Server server(std::string(3000, 'b'));
    server.bytesPerSecond = 3000; // about a second
    // On a worker machine: Idle answers false until the end, then reports at every call.
    ASSERT_EQ(create({}).code, 0);
    ASSERT_EQ(send(kRequest, W::Q_STARTDOWNLOAD, {text(server.URL()), text(path("new"))}).code, 0);
    EXPECT_EQ(idle(), 0);
    EXPECT_TRUE(reports().empty());
    ASSERT_TRUE(idleUntilDone());
    EXPECT_EQ(idle(), 1);
    expectReports(W::Q_TESTDOWNLOADED, 0, server.URL(), 2);
    EXPECT_EQ(fileBytes(folder / "new"), std::string(3000, 'b'));

    server.bytesPerSecond = 0;
    writeFile(folder / "old", "old bytes");
    ASSERT_EQ(create({text(server.URL()), text(path("old"))}).code, 0);
    EXPECT_EQ(transfer(W::Q_DOWNLOAD).code, 0);
    EXPECT_EQ(idle(), 1);
    expectReports(W::Q_TESTDOWNLOADED, 0, server.URL(), 1);
    EXPECT_EQ(fileBytes(folder / "old"), std::string(3000, 'b'));
}

TEST_F(Wirely, FailedDownloadsReportTheirErrorAndWriteNothing) {
    loopback_http::Server server("body");
    loopback_http::Server toFile("body");
    toFile.redirectTo = "file:///etc/hostname";
    const std::string https = folder / "https";
    std::filesystem::create_directories(https);
    loopback_servers::Server selfSigned({"https", https});
    ASSERT_NE(selfSigned.Port(), 0);
    const struct {
        std::string url;
        int32_t error;
    } failures[] = {{server.URL("/missing"), kURLServerStatusError},
                    {toFile.URL(), kURLInvalidURLError},
                    {"https://127.0.0.1:" + std::to_string(selfSigned.Port()) + "/", kURLUnreachableError},
                    {"gopher://127.0.0.1/", kURLInvalidURLError}};
    for (const auto& failure : failures) {
        writeFile(folder / "kept", "kept bytes");
        ASSERT_EQ(create({text(failure.url), text(path("kept"))}).code, 0);
        EXPECT_EQ(transfer(W::Q_DOWNLOAD).code, 0) << failure.url << ": never raised";
        EXPECT_EQ(idle(), 1);
        EXPECT_EQ(idle(), 1);
        expectReports(W::Q_TESTDOWNLOADED, failure.error, failure.url, 2);
        EXPECT_EQ(fileBytes(folder / "kept"), "kept bytes") << failure.url;
        ASSERT_EQ(create({text(failure.url), text(path("absent"))}).code, 0);
        EXPECT_EQ(transfer(W::Q_DOWNLOAD).code, 0);
        EXPECT_FALSE(std::filesystem::exists(folder / "absent")) << failure.url;
    }
}

TEST_F(Wirely, PostsSendTheirContentTypeAndBody) {
    loopback_http::Server server("the answer");
    const std::string xml = "<?xml version=\"1.0\"?><order n=\"1\">caf\xC3\xA9</order>\n";
    writeFile(folder / "order.xml", xml);
    const struct {
        const char* what;
        std::vector<Arg> arguments;
        uint16_t how;
        const char* contentType;
        std::string body;
    } posts[] = {
        {"XML",
         {text(server.URL()), text(path("answer")), text(path("order.xml"))},
         W::Q_CREATEXMLSTUFF,
         "text/xml; charset=utf-8",
         xml},
        {"form",
         {text(server.URL()), text(path("answer")), text(std::string("a=1&b=2\0c=3", 11))},
         W::Q_CREATESTUFF,
         "application/x-www-form-urlencoded",
         "a=1&b=2"},
        {"no body",
         {text(server.URL()), text(path("answer"))},
         W::Q_CREATESTUFF,
         "application/x-www-form-urlencoded",
         ""},
    };
    for (const auto& post : posts) {
        std::filesystem::remove(folder / "answer");
        ASSERT_EQ(create(post.arguments, post.how).code, 0) << post.what;
        EXPECT_EQ(transfer(W::Q_POST).code, 0) << post.what;
        EXPECT_EQ(idle(), 1) << post.what;
        expectReports(W::Q_TESTPOSTED, 0, server.URL(), 1);
        const loopback_http::Request request = server.Requests().back();
        EXPECT_EQ(request.method, "POST") << post.what;
        EXPECT_EQ(request.Header("Content-Type"), post.contentType) << post.what;
        EXPECT_EQ(request.body, post.body) << post.what;
        EXPECT_EQ(fileBytes(folder / "answer"), "the answer") << post.what;
    }
}

TEST_F(Wirely, UploadsArriveAlsoAsTheUserTheURLNames) {
    const std::filesystem::path served = folder / "served";
    std::filesystem::create_directories(served);
    loopback_servers::Server server({"ftp", served.string(), "ostrel", "sesame"});
    ASSERT_NE(server.Port(), 0);
    const std::string port = std::to_string(server.Port());
    writeFile(folder / "up.txt", "uploaded bytes");
    const struct {
        std::string url;
        std::filesystem::path arrives;
    } uploads[] = {{"ftp://127.0.0.1:" + port + "/", served / "up.txt"},
                   {"ftp://ostrel:sesame@127.0.0.1:" + port + "/named.txt", served / "ostrel" / "named.txt"}};
    for (const auto& upload : uploads) {
        ASSERT_EQ(create({text(upload.url), text(path("up.txt"))}).code, 0);
        EXPECT_EQ(transfer(W::Q_UPLOAD).code, 0);
        EXPECT_EQ(idle(), 1);
        expectReports(W::Q_TESTUPLOADED, 0, upload.url, 1);
        EXPECT_EQ(fileBytes(upload.arrives), "uploaded bytes") << upload.url;
    }
    const std::string url = "ftp://127.0.0.1:" + port + "/";
    ASSERT_EQ(create({text(url), text(path("missing.txt"))}).code, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transfer(W::Q_UPLOAD).code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(idle(), 1);
    expectReports(W::Q_TESTUPLOADED, fnfErr, url, 1);
}

// Waits (at most five seconds) until the server has the request.
bool waitForRequest(loopback_http::Server& server) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.Requests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !server.Requests().empty();
}

TEST_F(Wirely, AbortAndDeleteFromThisMachineEndAWorkersDownload) {
    loopback_http::Server server(std::string(200000, 's'));
    server.bytesPerSecond = 2000; // 100 s for the whole body
    writeFile(folder / "slow", "before");
    ASSERT_EQ(create({}).code, 0);
    ASSERT_EQ(send(kRequest, W::Q_STARTDOWNLOAD, {text(server.URL()), text(path("slow"))}).code, 0);
    ASSERT_TRUE(waitForRequest(server));
    EXPECT_EQ(idle(), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(kRequest, W::Q_ABORT).code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(idle(), 1);
    expectReports(W::Q_TESTDOWNLOADED, userCanceledErr, server.URL(), 1);
    EXPECT_EQ(fileBytes(folder / "slow"), "before");

    loopback_http::Server other(std::string(200000, 's'));
    other.bytesPerSecond = 2000;
    ASSERT_EQ(create({}).code, 0);
    ASSERT_EQ(send(kRequest, W::Q_STARTDOWNLOAD, {text(other.URL()), text(path("slow"))}).code, 0);
    ASSERT_TRUE(waitForRequest(other));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(kRequest, W::Q_DELETESTUFF).code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(field(kRequest, W::Q_STUFF).tag, qel::kTagNone);
    EXPECT_EQ(idle(), -1); // no record left
    EXPECT_EQ(fileBytes(folder / "slow"), "before");
}

TEST_F(Wirely, RecordsAndTransfersThatAreRefused) {
    int before = openDescriptors();
    EXPECT_EQ(
        create({text("http://127.0.0.1/"), text(path("a")), text(path("missing.xml"))}, W::Q_CREATEXMLSTUFF)
            .code,
        ioErr);
    EXPECT_EQ(
        create({text("http://127.0.0.1/"), text(path("a")), text(folder.string())}, W::Q_CREATEXMLSTUFF).code,
        ioErr);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(field(kRequest, W::Q_STUFF).tag, qel::kTagNone);
    const std::string prefix = "http://127.0.0.1/";
    EXPECT_EQ(create({text(prefix + std::string(1024 - prefix.size(), 'u'))}).code, qel::kRuntimeFailure);
    EXPECT_EQ(create({text(prefix + std::string(1023 - prefix.size(), 'u'))}).code, 0);
    EXPECT_EQ(create({text(prefix), text("/" + std::string(1023, 'p'))}).code, qel::kRuntimeFailure);
    EXPECT_EQ(create({integer(7)}).code, qel::kRuntimeFailure);
    // Without a record every transfer, Idle and Abort raise.
    EXPECT_EQ(send(kRequest, W::Q_DELETESTUFF).code, 0);
    for (uint16_t id : {W::Q_DOWNLOAD, W::Q_POST, W::Q_UPLOAD, W::Q_IDLE, W::Q_ABORT})
        EXPECT_EQ(send(kRequest, id).code, qel::kRuntimeFailure) << id;
    EXPECT_EQ(send(kRequest, W::Q_DELETESTUFF).code, 0);
    // A record made over one still held releases the held one first.
    ASSERT_EQ(create({text(prefix)}).code, 0);
    const Value first = field(kRequest, W::Q_STUFF);
    ASSERT_EQ(send(kRequest, W::Q_CREATESTUFF, {text(prefix)}).code, 0);
    const Value second = field(kRequest, W::Q_STUFF);
    EXPECT_NE(second, first);
    setField(kRequest, W::Q_STUFF, value(first));
    EXPECT_EQ(send(kRequest, W::Q_IDLE).code, qel::kRuntimeFailure);
    setField(kRequest, W::Q_STUFF, value(second));
}

// A ping program of the test's first on PATH, recording each call's arguments (one line
// each, then "==") and answering success; the working folder is the test's folder.
class RecordedPing : public Wirely {
  protected:
    void SetUp() override {
        Wirely::SetUp();
        std::filesystem::create_directories(folder / "bin");
        writeFile(folder / "bin" / "ping", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                               (folder / "calls").string() + "'\necho == >> '" +
                                               (folder / "calls").string() + "'\n");
        std::filesystem::permissions(folder / "bin" / "ping", std::filesystem::perms::owner_all);
        oldPath = getenv("PATH");
        setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
        oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(oldFolder);
        setenv("PATH", oldPath.c_str(), 1);
        Wirely::TearDown();
    }
    std::string oldPath;
    std::filesystem::path oldFolder;
};

TEST_F(RecordedPing, PingRunsPingWithTheHostAsOneArgumentAndNothingElse) {
    for (const char* host : {"127.0.0.1", "-f", "a; touch x"}) {
        Outcome outcome = send(kQueue, W::Q_PING, {text(host)});
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.answer, qel::makeBoolean(true)) << host;
    }
    Outcome tooLong = send(kQueue, W::Q_PING, {text(std::string(1024, 'h'))});
    EXPECT_EQ(tooLong.answer, qel::makeBoolean(false));
    EXPECT_EQ(fileBytes(folder / "calls"), "-c\n1\n-W\n5\n--\n127.0.0.1\n==\n"
                                           "-c\n1\n-W\n5\n--\n-f\n==\n"
                                           "-c\n1\n-W\n5\n--\na; touch x\n==\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
}

TEST_F(Wirely, ARealPingOfLoopbackAnswersTrueWherePingMayRun) {
    // Whether this machine lets the system's ping run (root, or its capability).
    if (std::system("ping -c 1 -W 5 -- 127.0.0.1 > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the system's ping cannot run here";
    EXPECT_EQ(send(kQueue, W::Q_PING, {text("127.0.0.1")}).answer, qel::makeBoolean(true));
    EXPECT_EQ(send(kQueue, W::Q_PING, {text("-f")}).answer, qel::makeBoolean(false));
}

TEST_F(Wirely, OnlineTestAndDialUp) {
    const char* old = getenv("OSTREL_ONLINE_PROBE");
    const std::string saved = old != nullptr ? old : "";
    for (auto [probe, online] : {std::pair{"127.0.0.1", true}, std::pair{"255.255.255.255", false},
                                 std::pair{"not an address", false}}) {
        setenv("OSTREL_ONLINE_PROBE", probe, 1);
        EXPECT_EQ(send(kQueue, W::Q_ISONLINE).answer, qel::makeBoolean(online)) << probe;
    }
    if (old != nullptr)
        setenv("OSTREL_ONLINE_PROBE", saved.c_str(), 1);
    else
        unsetenv("OSTREL_ONLINE_PROBE");
    for (uint16_t id : {W::Q_CONNECT, W::Q_DISCONNECT}) {
        Outcome outcome = send(kQueue, id);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.answer, qel::makeBoolean(false));
    }
    EXPECT_EQ(send(kQueue, W::Q_IDLEDATA).code, 0);
}

TEST_F(Wirely, RuntimeHooksStartTheQueueAndReportAMissingNetworkLibrary) {
    EXPECT_EQ(send(kPlugin, W::Q_INITIALIZERUNTIME, {integer(5)}).code, 0);
    EXPECT_EQ(send(kPlugin, W::Q_TERMINATERUNTIME, {integer(5)}).code, 0);
    // The stand-in application object raises 1000000 - code for the report's text.
    makeScripted(kRun, "cRecordingApplication");
    roots[kRun + 1] = setApplication(roots[kRun]);
    toolbox::net::SetOpenTransportAvailable(false);
    EXPECT_EQ(send(kPlugin, W::Q_INITIALIZERUNTIME, {integer(5)}).code, 1000000 + 2800);
    EXPECT_EQ(send(kQueue, W::Q_INITIALIZEDATA).code, 1000000 + 2800);
    setApplication(gqVoid);
    EXPECT_EQ(send(kQueue, W::Q_INITIALIZEDATA).code, -2800); // no application object: no report
    toolbox::net::SetOpenTransportAvailable(true);
    setApplication(roots[kRun + 1]);
}

} // namespace
} // namespace wirely_test
