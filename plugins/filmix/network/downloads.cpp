// Downloads of network URLs into a file or into memory (see downloads.h).
#include "network/downloads.h"

#include <curl/curl.h>
#include <toolbox/safe_transfers.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace filmix::network {

namespace {

// libcurl's write call: hands the piece to the destination; a refusal (an answer short of
// the piece) ends the transfer with CURLE_WRITE_ERROR.
std::size_t WriteToDestination(char* bytes, std::size_t size, std::size_t count, void* record) {
    // libcurl hands the length over as two factors. Answering total tells it that the whole piece
    // was taken.
    const std::size_t total = size * count;
    return static_cast<Destination*>(record)->Take(bytes, total) ? total : 0;
}

} // namespace

// The file is opened on the first call and stays open between pieces, so later pieces are appended
// to the same stream. A short write, such as on a full disk, answers false.
bool FileDestination::Take(const char* bytes, std::size_t count) {
    if (!file_) {
        file_.reset(std::fopen(path_.c_str(), "wb"));
        if (!file_) return false;
    }
    return std::fwrite(bytes, 1, count, file_.get()) == count;
}

int FileDestination::Finish() {
    if (!file_) file_.reset(std::fopen(path_.c_str(), "wb"));
    if (!file_) return kWriteError;
    // fclose writes out what stdio still buffers, so a full disk may show only here. release()
    // gives up ownership first, because the stream must not be closed a second time by file_.
    return std::fclose(file_.release()) == 0 ? 0 : kWriteError;
}

bool MemoryDestination::Take(const char* bytes, std::size_t count) {
    // Comparing with the room left, rather than adding first, cannot overflow: size_ stays below
    // limit_ after any accepted piece.
    if (count >= limit_ - size_) return false;
    if (size_ + count > capacity_) {
        // Doubling keeps the number of reallocations low. With capacity 16384, 16000 bytes held
        // and 1000 arriving, 17000 are needed and 32768 are asked for, cut to limit_ if that is
        // smaller.
        const std::size_t wanted = std::min(std::max(size_ + count, capacity_ * 2), limit_);
        char* grown = static_cast<char*>(std::realloc(bytes_.get(), wanted));
        if (grown == nullptr) return false;
        // realloc has already disposed of the old block, so bytes_ must let go of it without
        // freeing. When realloc fails, the old block is still valid and bytes_ keeps it.
        bytes_.release();
        bytes_.reset(grown);
        capacity_ = wanted;
    }
    std::memcpy(bytes_.get() + size_, bytes, count);
    size_ += count;
    return true;
}

char* MemoryDestination::Release() {
    if (!bytes_) bytes_.reset(static_cast<char*>(std::malloc(1)));
    return bytes_.release();
}

int Download(const char* url, const ProxyRoute& route, Destination& destination) {
    CURL* easy = toolbox::net::NewSafeEasy(url, kDownloadSchemes);
    if (easy == nullptr) return kFailedInit;
    toolbox::net::SetTransferProxy(easy, route.host.c_str(), route.port);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToDestination);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &destination);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return static_cast<int>(result);
}

} // namespace filmix::network
