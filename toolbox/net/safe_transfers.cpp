// The safe libcurl set-up every network transfer of the toolbox starts from (see
// safe_transfers.h).
#include <toolbox/safe_transfers.h>

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace toolbox::net {

namespace {

// Prepares curl easy handles that share one set of redirect, certificate and timeout rules. The
// limits live in one global guarded by the mutex and are copied out under the lock, so a change
// reaches only handles made afterwards. A proxy is applied separately, to a handle that already
// exists.
std::mutex gLimitsMutex;
TransferLimits gLimits;

void InitializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

TransferLimits CurrentTransferLimits() {
    std::lock_guard lock(gLimitsMutex);
    return gLimits;
}

TransferLimits SetTransferLimits(const TransferLimits& limits) {
    std::lock_guard lock(gLimitsMutex);
    TransferLimits before = gLimits;
    gLimits = limits;
    return before;
}

std::string SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// The caller owns the handle and must clean it up; null means curl could not create one.
CURL* NewSafeEasy(const char* url, const char* schemes) {
    InitializeCurlOnce();
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return nullptr;
    const TransferLimits limits = CurrentTransferLimits();
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, schemes);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kRedirectSchemes);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for timeouts, which is unsuitable in multithreaded programs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond);
    return easy;
}

void SetTransferProxy(CURL* easy, const char* host, long port) {
    curl_easy_setopt(easy, CURLOPT_PROXY, host);
    // An empty list overrides the no_proxy environment variable, so no host bypasses the proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (*host != 0 && port != 0) curl_easy_setopt(easy, CURLOPT_PROXYPORT, port);
}

} // namespace toolbox::net
