// A transfer's proxy is the caller's choice alone: libcurl's reading of the proxy
// variables is off, whichever way the caller chose.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <toolbox/safe_transfers.h>

#include <string>

#include "../quicktime/loopback_http.h"

namespace {

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// Runs a GET of url along the route (host "" for direct); answers libcurl's result.
CURLcode Get(const std::string& url, const char* host, long port) {
    CURL* easy = toolbox::net::NewSafeEasy(url.c_str(), "http");
    toolbox::net::SetTransferProxy(easy, host, port);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return result;
}

TEST(TransferProxy, OnlyTheCallersChoiceCounts) {
    loopback_http::Server origin("origin"), proxy("proxied");
    const long proxyPort = std::stol(proxy.URL("/").substr(17)); // after "http://127.0.0.1:"
    setenv("http_proxy", proxy.URL("/").c_str(), 1);
    setenv("no_proxy", "127.0.0.1", 1);

    EXPECT_EQ(Get(origin.URL(), "", 0), CURLE_OK); // direct, though http_proxy names a proxy
    EXPECT_EQ(proxy.Requests().size(), 0u);
    EXPECT_EQ(origin.Requests().size(), 1u);

    Get(origin.URL(), "127.0.0.1", proxyPort); // through it, though no_proxy exempts the host
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].path, origin.URL());
    EXPECT_EQ(origin.Requests().size(), 1u);
    unsetenv("http_proxy");
    unsetenv("no_proxy");
}

} // namespace
