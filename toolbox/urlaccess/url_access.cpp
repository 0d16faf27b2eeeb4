// The URL Access Manager over libcurl's easy interface (see url_access.h).
#include <toolbox/owned.h>
#include <toolbox/safe_transfers.h>
#include <toolbox/url_access.h>

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// URLNewReference creates the record, and the caller owns it until URLDisposeReference. Only the
// abort flag may change while a transfer runs, because libcurl reads the header and body from here
// without copying the body.
struct URLReferenceRecord {
    std::string url;
    std::string method;              // "" for the scheme's own (GET, RETR)
    std::vector<std::string> header; // lines a post adds
    std::string body;
    bool hasBody = false;
    std::atomic<bool> aborted{false}; // set by URLAbort from any thread
};

namespace {

using toolbox::net::SchemeOf;

// Comma-separated without spaces, the form TakesScheme matches.
constexpr const char* kDownloadSchemes = "http,https,ftp";
constexpr const char* kUploadSchemes = "ftp";

// Wrapping both sides in commas makes only whole entries match: ",http," is found in
// ",http,https,ftp,", while ",htt," is not.
bool TakesScheme(const std::string& scheme, const char* schemes) {
    if (scheme.empty()) return false;
    const std::string list = std::string(",") + schemes + ",";
    return list.find("," + scheme + ",") != std::string::npos;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

// libcurl keeps only the pointer given to CURLOPT_HTTPHEADER, so this holder has to live until the
// transfer has ended.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

// libcurl's progress call: a non-zero answer ends the transfer (CURLE_ABORTED_BY_CALLBACK).
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // libcurl calls this on the transferring thread, so an abort takes effect at the next progress
    // call, not at once.
    return static_cast<URLReferenceRecord*>(user)->aborted.load() ? 1 : 0;
}

// The result of a finished transfer, by the kinds of url_access.h.
OSStatus ResultOf(CURLcode code, const URLReferenceRecord& reference) {
    switch (code) {
    case CURLE_OK:
        return noErr;
    case CURLE_ABORTED_BY_CALLBACK:
        // The flag tells a caller's cancellation from any other callback stop.
        return reference.aborted.load() ? OSStatus{userCanceledErr} : OSStatus{kURLTransferError};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return kURLInvalidURLError;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    // TLS and certificate failures count as unreachable, together with failed name lookups and
    // connections.
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return kURLUnreachableError;
    case CURLE_OPERATION_TIMEDOUT:
        return kURLTimedOutError;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_LOGIN_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_TOO_MANY_REDIRECTS:
        return kURLServerStatusError;
    default:
        return kURLTransferError;
    }
}

// Sets the abort check, runs the transfer and maps its result.
OSStatus Perform(CURL* easy, URLReferenceRecord& reference) {
    // Progress calls are off by default in libcurl; without this line Progress would never run and
    // URLAbort could not stop a transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &reference);
    // An abort made before the start ends here without any network traffic; one that arrives after
    // this check is caught by Progress.
    if (reference.aborted.load()) return userCanceledErr;
    return ResultOf(curl_easy_perform(easy), reference);
}

// Writes what curl receives to a descriptor; a failed write makes curl stop.
std::size_t WriteToDescriptor(char* data, std::size_t unit, std::size_t count, void* user) {
    const int descriptor = *static_cast<int*>(user);
    const std::size_t bytes = unit * count;
    // write may take only part of the data: if it accepts 4096 of 16384 bytes, the next round
    // starts at offset 4096 with 12288 left.
    for (std::size_t written = 0; written < bytes;) {
        const ssize_t done = write(descriptor, data + written, bytes - written);
        // A signal interrupted the call before anything was written, so the same stretch is tried
        // again.
        if (done < 0 && errno == EINTR) continue;
        // An answer that differs from the byte count makes curl fail with a write error, which
        // ResultOf maps to kURLTransferError.
        if (done <= 0) return 0;
        written += static_cast<std::size_t>(done);
    }
    return bytes;
}

// Sets a post's method, header lines and body.
void SetPost(CURL* easy, const URLReferenceRecord& reference, HeaderList& headers) {
    for (const std::string& line : reference.header)
        headers.list = curl_slist_append(headers.list, line.c_str());
    // Without lines of its own the post keeps libcurl's default headers.
    if (headers.list != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    // The explicit size lets the body hold zero bytes; otherwise libcurl would measure it with
    // strlen.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(reference.body.size()));
    // This option also turns the request into a POST. The bytes are not copied, so the body must
    // stay unchanged until the transfer returns.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reference.body.c_str());
}

// The header lines of a header property's bytes (CR LF or LF between them).
std::vector<std::string> HeaderLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        // For "A: 1\r\nB: 2" the first end is 5; the line loses its CR and becomes "A: 1", six
        // bytes are dropped, and "B: 2" is taken as the unterminated last line.
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are dropped, so the empty line that closes a header block adds no entry.
        if (!line.empty()) lines.emplace_back(line);
        // Needed before the next step: npos + 1 wraps to 0, which would remove nothing and loop
        // forever.
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

// Checks the URL before allocating anything. On failure the caller's reference is left null,
// provided a place for it was given.
OSStatus URLNewReference(const char* url, URLReference* reference) {
    if (reference == nullptr) return paramErr;
    *reference = nullptr;
    if (url == nullptr || !TakesScheme(SchemeOf(url), kDownloadSchemes)) return kURLInvalidURLError;
    // Parsed only to validate the syntax; the handle is freed at once and the record keeps the
    // caller's text.
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return memFullErr;
    const CURLUcode parse = curl_url_set(parsed, CURLUPART_URL, url, 0);
    curl_url_cleanup(parsed);
    if (parse != CURLUE_OK) return kURLInvalidURLError;
    auto* made = new (std::nothrow) URLReferenceRecord;
    if (made == nullptr) return memFullErr;
    made->url = url;
    *reference = made;
    return noErr;
}

// A null reference is accepted, since delete ignores it. No transfer may still be running on the
// record, because Perform and Progress hold its address.
OSStatus URLDisposeReference(URLReference reference) {
    delete reference;
    return noErr;
}

// Setting a property again replaces its earlier value. The bytes are copied, so the caller may
// release them afterwards; a null value is allowed only with size 0.
OSStatus URLSetProperty(URLReference reference, const char* property, const void* value, Size size) {
    if (reference == nullptr || property == nullptr || size < 0 || (size > 0 && value == nullptr))
        return paramErr;
    const std::string_view bytes(static_cast<const char*>(value), static_cast<std::size_t>(size));
    if (std::strcmp(property, kURLHTTPRequestMethod) == 0) {
        // Other single-word methods are stored here, but URLDownload later accepts only POST.
        if (bytes.empty() || bytes.find_first_of(" \r\n", 0) != std::string_view::npos) return paramErr;
        reference->method.assign(bytes);
    } else if (std::strcmp(property, kURLHTTPRequestHeader) == 0) {
        reference->header = HeaderLines(bytes);
    } else if (std::strcmp(property, kURLHTTPRequestBody) == 0) {
        reference->body.assign(bytes);
        reference->hasBody = true;
    } else {
        return paramErr;
    }
    return noErr;
}

// Runs the whole transfer before returning. Only a file destination is supported, so a non-null
// handle is refused.
OSStatus URLDownload(URLReference reference, const FSSpec* destination, Handle destinationHandle,
                     URLOpenFlags flags, URLSystemEventUPP, void*) {
    if (reference == nullptr || destination == nullptr || destinationHandle != nullptr) return paramErr;
    std::string path;
    if (OSErr status = toolbox::files::PathFromLocation(*destination, path); status != noErr) return status;
    struct stat existing {};
    // lstat does not follow links, so even a dangling symbolic link counts as an existing file.
    if (lstat(path.c_str(), &existing) == 0 && !(flags & kURLReplaceExistingFlag)) return dupFNErr;
    const bool post = reference->method == "POST";
    // Leaving the method unset selects the scheme's own; an explicit "GET" is refused too.
    if (!reference->method.empty() && !post) return paramErr;
    const std::string scheme = SchemeOf(reference->url);
    if (post && scheme != "http" && scheme != "https") return kURLInvalidURLError;

    Easy easy(toolbox::net::NewSafeEasy(reference->url.c_str(), kDownloadSchemes));
    if (!easy) return memFullErr;
    HeaderList headers;
    if (post) SetPost(easy.get(), *reference, headers);
    // Keeps the precise transfer error, since the callback below reports any failure as just -1.
    OSStatus result = noErr;
    const OSErr written = toolbox::files::ReplaceFileWith(*destination, [&](int descriptor) {
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WriteToDescriptor);
        // The parameter's address stays valid because Perform finishes inside this callback.
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &descriptor);
        result = Perform(easy.get(), *reference);
        return result == noErr ? OSErr{noErr} : OSErr{-1}; // any failure keeps the target
    });
    // The transfer's error wins over the callback's -1; after a good transfer, or if the callback
    // never ran, the file replacement's own status is answered.
    return result != noErr ? result : written;
}

OSStatus URLUpload(URLReference reference, const FSSpec* source, URLOpenFlags, URLSystemEventUPP, void*) {
    if (reference == nullptr || source == nullptr) return paramErr;
    if (!TakesScheme(SchemeOf(reference->url), kUploadSchemes)) return kURLInvalidURLError;
    std::string path;
    if (OSErr status = toolbox::files::PathFromLocation(*source, path); status != noErr) return status;
    OwnedFile file(std::fopen(path.c_str(), "rbe"));
    if (!file) return OSStatusFromErrno(errno);
    struct stat information {};
    // Asks the open file rather than the path, so the size belongs to the file that will be read.
    if (fstat(fileno(file.get()), &information) != 0) return OSStatusFromErrno(errno);
    // Opening a directory for reading can succeed, so it has to be caught here.
    if (S_ISDIR(information.st_mode)) return notAFileErr;
    std::string url = reference->url;
    // A URL ending in a slash names a directory, so the source's name is appended with escapes:
    // "my file" becomes "my%20file".
    if (!url.empty() && url.back() == '/') {
        char* escaped = curl_easy_escape(nullptr, source->name, source->nameLength);
        if (escaped == nullptr) return memFullErr;
        url += escaped;
        curl_free(escaped);
    }
    Easy easy(toolbox::net::NewSafeEasy(url.c_str(), kUploadSchemes));
    if (!easy) return memFullErr;
    curl_easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L);
    // With no read function set here, libcurl's default reads from this FILE pointer. The file is
    // declared before the easy handle and so closes after it.
    curl_easy_setopt(easy.get(), CURLOPT_READDATA, file.get());
    curl_easy_setopt(easy.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(information.st_size));
    return Perform(easy.get(), *reference);
}

// Only raises the flag and returns without waiting for the transfer. Nothing here lowers it again,
// so later transfers on this reference also answer userCanceledErr.
OSStatus URLAbort(URLReference reference) {
    if (reference == nullptr) return paramErr;
    reference->aborted.store(true);
    return noErr;
}

OSStatus URLIdle() {
    // Transfers run inside URLDownload and URLUpload, so there is no work to do; the pause keeps a
    // polling loop from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return noErr;
}
