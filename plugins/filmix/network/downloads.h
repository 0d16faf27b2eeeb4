// Downloads of network URLs with libcurl, into a file or into memory.
//
// Every transfer starts from the toolbox's safe set-up (toolbox/safe_transfers.h: verified
// TLS, HTTP errors as failures, at most ten redirects and never to a local file, connect
// and stall time-outs), may start only at ftp, http, https and rtsp URLs, and goes through
// the proxy its route names or direct, never through proxies of libcurl's own choosing.
// libcurl's trace stays off: it would print headers, cookies and credentials.
//
// Results are libcurl's codes as it reports them; a destination that refuses data makes
// the transfer end with libcurl's write error (CURLE_WRITE_ERROR, 23).
#pragma once

#include <toolbox/owned.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "network/proxy_table.h"

namespace filmix::network {

inline constexpr const char* kDownloadSchemes = "ftp,http,https,rtsp";
// libcurl's codes the downloads produce themselves.
inline constexpr int kFailedInit = 2;  // CURLE_FAILED_INIT: no easy handle
inline constexpr int kWriteError = 23; // CURLE_WRITE_ERROR
// Bytes a memory download may reach: its size must stay a positive 32-bit INTEGER.
inline constexpr std::size_t kLargestMemoryBody = INT32_MAX;

// Where a body goes, piece by piece; Take answers false to refuse a piece.
class Destination {
  public:
    virtual ~Destination() = default;
    virtual bool Take(const char* bytes, std::size_t count) = 0;
};

// A file at a path, created or truncated ("wb") when the first piece arrives, so a failed
// connection leaves no file behind.
class FileDestination : public Destination {
  public:
    explicit FileDestination(std::string path) : path_(std::move(path)) {}
    bool Take(const char* bytes, std::size_t count) override;
    // Ends a good transfer: an empty body still gets its (empty) file; the file is closed.
    // Answers 0, or kWriteError when the file cannot be made or written out.
    int Finish();

  private:
    std::string path_;
    OwnedFile file_; // null until the first piece
};

// A block of memory from the system allocator (std::free releases it), grown as pieces
// arrive; refuses a piece that would make the body reach its limit.
class MemoryDestination : public Destination {
  public:
    explicit MemoryDestination(std::size_t limit = kLargestMemoryBody) : limit_(limit) {}
    bool Take(const char* bytes, std::size_t count) override;
    std::size_t Size() const { return size_; }
    // The bytes, handed to the caller (never null: an empty body is a block of 1 byte);
    // null only when no memory could be had.
    char* Release();

  private:
    std::unique_ptr<char, decltype(&std::free)> bytes_{nullptr, &std::free};
    std::size_t size_ = 0;     // bytes taken
    std::size_t capacity_ = 0; // bytes allocated
    std::size_t limit_;
};

// Transfers url (NUL-terminated) into destination along route; answers libcurl's result,
// kFailedInit when no easy handle can be had.
int Download(const char* url, const ProxyRoute& route, Destination& destination);

} // namespace filmix::network
