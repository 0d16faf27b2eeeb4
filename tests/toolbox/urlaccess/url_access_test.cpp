// The URL Access Manager against servers on 127.0.0.1: downloads that create, replace or
// leave files, posts with their headers and bodies, FTP uploads, aborts from another
// thread, time-outs, and the URLs and redirects it refuses.
#include <gtest/gtest.h>
#include <toolbox/safe_transfers.h>
#include <toolbox/url_access.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../quicktime/loopback_http.h"
#include "loopback_servers.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class URLAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("url-access-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        toolbox::net::SetTransferLimits(saved);
        fs::remove_all(folder);
    }
    FSSpec Location(const std::string& name) {
        FSSpec target{};
        EXPECT_EQ(toolbox::files::MakeLocationFromPath((folder / name).string(), target), noErr);
        return target;
    }
    // Downloads url into folder/name with flags; answers the result.
    OSStatus Download(const std::string& url, const std::string& name,
                      URLOpenFlags flags = kURLReplaceExistingFlag) {
        URLReference reference = nullptr;
        OSStatus status = URLNewReference(url.c_str(), &reference);
        if (status != noErr) return status;
        const FSSpec target = Location(name);
        status = URLDownload(reference, &target, nullptr, flags, nullptr, nullptr);
        URLDisposeReference(reference);
        return status;
    }
    // Files in folder other than the ones named (temporary files left behind).
    std::vector<std::string> Strays(std::initializer_list<std::string> known) {
        std::vector<std::string> strays;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) strays.push_back(name);
        }
        return strays;
    }

    fs::path folder;
    toolbox::net::TransferLimits saved = toolbox::net::CurrentTransferLimits();
};

TEST_F(URLAccess, DownloadsCreateOrReplaceAndFailuresLeaveTheTarget) {
    loopback_http::Server server("the body");
    EXPECT_EQ(Download(server.URL(), "new"), noErr);
    EXPECT_EQ(Read(folder / "new"), "the body");
    Write(folder / "old", "old bytes");
    EXPECT_EQ(Download(server.URL(), "old", 0), dupFNErr) << "no replace flag";
    EXPECT_EQ(Download(server.URL(), "old"), noErr);
    EXPECT_EQ(Read(folder / "old"), "the body");
    Write(folder / "kept", "kept bytes");
    EXPECT_EQ(Download(server.URL("/missing"), "kept"), kURLServerStatusError);
    EXPECT_EQ(Read(folder / "kept"), "kept bytes");
    EXPECT_EQ(Download(server.URL("/missing"), "absent"), kURLServerStatusError);
    EXPECT_FALSE(fs::exists(folder / "absent"));
    EXPECT_EQ(Strays({"new", "old", "kept"}), std::vector<std::string>{});
}

TEST_F(URLAccess, RefusedURLsAndRedirects) {
    const struct {
        const char* url;
        OSStatus status;
    } refused[] = {{"file:///etc/hostname", kURLInvalidURLError},
                   {"gopher://127.0.0.1/", kURLInvalidURLError},
                   {"no scheme at all", kURLInvalidURLError},
                   {"http://[::1", kURLInvalidURLError}};
    for (const auto& c : refused) {
        URLReference reference = nullptr;
        EXPECT_EQ(URLNewReference(c.url, &reference), c.status) << c.url;
        EXPECT_EQ(reference, nullptr) << c.url;
    }
    loopback_http::Server toFile("x");
    toFile.redirectTo = "file:///etc/hostname";
    EXPECT_EQ(Download(toFile.URL(), "redirected"), kURLInvalidURLError);
    EXPECT_FALSE(fs::exists(folder / "redirected"));
    loopback_http::Server onward("followed");
    loopback_http::Server redirecting("x");
    redirecting.redirectTo = onward.URL();
    EXPECT_EQ(Download(redirecting.URL(), "followed"), noErr);
    EXPECT_EQ(Read(folder / "followed"), "followed");
}

TEST_F(URLAccess, ASelfSignedServerIsRefusedUnwritten) {
    loopback_servers::Server server({"https", folder.string()});
    ASSERT_NE(server.Port(), 0);
    EXPECT_EQ(Download("https://127.0.0.1:" + std::to_string(server.Port()) + "/", "secret"),
              kURLUnreachableError);
    EXPECT_FALSE(fs::exists(folder / "secret"));
}

TEST_F(URLAccess, PostsSendTheirHeaderAndBody) {
    loopback_http::Server server("answer");
    const std::string body("a=1&b=\0two", 10);
    const struct {
        const char* header;
        std::optional<std::string> body;
        const char* contentType;
    } posts[] = {
        {"Content-Type: text/xml; charset=utf-8", "<x/>", "text/xml; charset=utf-8"},
        {"Content-Type: application/x-www-form-urlencoded", body, "application/x-www-form-urlencoded"},
        {"Content-Type: application/x-www-form-urlencoded", std::nullopt,
         "application/x-www-form-urlencoded"}};
    for (const auto& post : posts) {
        URLReference reference = nullptr;
        ASSERT_EQ(URLNewReference(server.URL().c_str(), &reference), noErr);
        EXPECT_EQ(URLSetProperty(reference, kURLHTTPRequestMethod, "POST", 4), noErr);
        EXPECT_EQ(
            URLSetProperty(reference, kURLHTTPRequestHeader, post.header, Size(std::strlen(post.header))),
            noErr);
        if (post.body) {
            EXPECT_EQ(
                URLSetProperty(reference, kURLHTTPRequestBody, post.body->data(), Size(post.body->size())),
                noErr);
        }
        const FSSpec target = Location("answer");
        EXPECT_EQ(URLDownload(reference, &target, nullptr, kURLReplaceExistingFlag, nullptr, nullptr), noErr);
        URLDisposeReference(reference);
        const loopback_http::Request request = server.Requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Header("Content-Type"), post.contentType);
        EXPECT_EQ(request.body, post.body.value_or(""));
        EXPECT_EQ(Read(folder / "answer"), "answer");
    }
    URLReference reference = nullptr;
    ASSERT_EQ(URLNewReference(server.URL().c_str(), &reference), noErr);
    EXPECT_EQ(URLSetProperty(reference, "URLHTTPRequestColour", "red", 3), paramErr);
    EXPECT_EQ(URLSetProperty(reference, kURLHTTPRequestMethod, "PO ST", 5), paramErr);
    URLDisposeReference(reference);
}

TEST_F(URLAccess, UploadsReachTheFtpServer) {
    const fs::path served = folder / "served";
    fs::create_directories(served);
    loopback_servers::Server server({"ftp", served.string(), "ostrel", "sesame"});
    ASSERT_NE(server.Port(), 0);
    const std::string port = std::to_string(server.Port());
    Write(folder / "up.txt", "uploaded bytes");
    const struct {
        std::string url;
        const char* arrives;
        OSStatus status;
    } uploads[] = {
        {"ftp://127.0.0.1:" + port + "/", "up.txt", noErr},
        {"ftp://ostrel:sesame@127.0.0.1:" + port + "/named.txt", "ostrel/named.txt", noErr},
        {"ftp://ostrel:wrong@127.0.0.1:" + port + "/denied.txt", "denied.txt", kURLServerStatusError},
        {"http://127.0.0.1:" + port + "/", "none", kURLInvalidURLError}};
    for (const auto& upload : uploads) {
        URLReference reference = nullptr;
        ASSERT_EQ(URLNewReference(upload.url.c_str(), &reference), noErr);
        const FSSpec target = Location("up.txt");
        EXPECT_EQ(URLUpload(reference, &target,
                            kURLReplaceExistingFlag | kURLUploadFlag | kURLDoNotTryAnonymousFlag, nullptr,
                            nullptr),
                  upload.status)
            << upload.url;
        URLDisposeReference(reference);
        if (upload.status == noErr) {
            EXPECT_EQ(Read(served / upload.arrives), "uploaded bytes") << upload.url;
        } else {
            EXPECT_FALSE(fs::exists(served / upload.arrives)) << upload.url;
        }
    }
    URLReference reference = nullptr;
    ASSERT_EQ(URLNewReference(("ftp://127.0.0.1:" + port + "/").c_str(), &reference), noErr);
    const FSSpec missing = Location("missing.txt");
    EXPECT_EQ(URLUpload(reference, &missing, kURLUploadFlag, nullptr, nullptr), fnfErr);
    URLDisposeReference(reference);
    // A download of what arrived, over ftp.
    EXPECT_EQ(Download("ftp://127.0.0.1:" + port + "/up.txt", "back.txt"), noErr);
    EXPECT_EQ(Read(folder / "back.txt"), "uploaded bytes");
}

TEST_F(URLAccess, AnAbortFromAnotherThreadEndsTheTransferPromptly) {
    loopback_http::Server server(std::string(100000, 'x'));
    server.bytesPerSecond = 1000; // 100 s for the whole body
    Write(folder / "slow", "before");
    URLReference reference = nullptr;
    ASSERT_EQ(URLNewReference(server.URL().c_str(), &reference), noErr);
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        URLAbort(reference);
    });
    const auto start = std::chrono::steady_clock::now();
    const FSSpec target = Location("slow");
    EXPECT_EQ(URLDownload(reference, &target, nullptr, kURLReplaceExistingFlag, nullptr, nullptr),
              userCanceledErr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    aborter.join();
    // Aborted before it starts: the next transfer of the reference ends at once.
    EXPECT_EQ(URLDownload(reference, &target, nullptr, kURLReplaceExistingFlag, nullptr, nullptr),
              userCanceledErr);
    URLDisposeReference(reference);
    EXPECT_EQ(Read(folder / "slow"), "before");
    EXPECT_EQ(Strays({"slow"}), std::vector<std::string>{});
}

TEST_F(URLAccess, StallsTimeOutAndClosedPortsAreUnreachable) {
    toolbox::net::SetTransferLimits({.connectSeconds = 2, .stallSeconds = 1, .stallBytesPerSecond = 2000});
    loopback_http::Server server(std::string(100000, 'x'));
    server.bytesPerSecond = 500;
    EXPECT_EQ(Download(server.URL(), "stalled"), kURLTimedOutError);
    EXPECT_FALSE(fs::exists(folder / "stalled"));
    // A port nothing listens on: the one a closed listener had.
    int port = 0;
    {
        loopback_http::Server closed("x");
        port = std::stoi(closed.URL().substr(std::strlen("http://127.0.0.1:")));
    }
    EXPECT_EQ(Download("http://127.0.0.1:" + std::to_string(port) + "/sound", "closed"),
              kURLUnreachableError);
}

} // namespace
