// The 'url ' data handler over libcurl's multi interface (see data_handlers.h).
//
// Each open instance has one multi handle and a list of transfers: size requests (HEAD,
// or curl's header-only request for ftp and file) and ranged reads. Transfers move in
// DataHTask only. A finished transfer posts its completion to the interrupt executor and
// stays in the list until that completion has run, so cancelling or closing can wait for
// every completion of the instance (posted counts them).
#include "quicktime/component_registry.h"

#include <toolbox/data_handlers.h>
#include <toolbox/files.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/memory.h>
#include <toolbox/safe_transfers.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace toolbox::quicktime {

namespace {

constexpr const char* kProtocols = "http,https,ftp,file";

struct Handler;

struct Transfer {
    Handler* handler = nullptr;
    CURL* easy = nullptr;
    bool sizeRequest = false;
    SInt64* fileSize = nullptr; // size requests
    Ptr destination = nullptr;  // reads: where the bytes go
    UInt32 size = 0;            // reads: bytes asked for
    UInt32 written = 0;
    SInt64 offset = 0;
    DataHCompletionUPP completion = nullptr;
    long refCon = 0;
    bool finished = false;                  // curl is done with it
    std::atomic<bool> completionRan{false}; // its completion routine has run
    char error[CURL_ERROR_SIZE] = {};
};

struct Handler {
    std::string url;
    bool open = false;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::atomic<long> posted{0}; // completions posted and not yet run
};

// The state of every open 'url ' instance (caller's thread; the map is guarded because
// instances of different channels may be made and closed beside a polling thread).
std::mutex gHandlersMutex;
std::unordered_map<ComponentInstance, std::unique_ptr<Handler>>& Handlers() {
    static auto* handlers = new std::unordered_map<ComponentInstance, std::unique_ptr<Handler>>;
    return *handlers;
}

Handler* HandlerOf(ComponentInstance instance) {
    if (ComponentOf(instance) != URLDataHandlerComponent()) return nullptr;
    std::lock_guard lock(gHandlersMutex);
    auto& handlers = Handlers();
    auto& slot = handlers[instance];
    if (!slot) slot = std::make_unique<Handler>();
    return slot.get();
}

using toolbox::net::SchemeOf;

bool IsReadableScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file";
}

// The NUL-terminated URL a data reference holds, or false.
bool URLOfDataRef(Handle dataRef, std::string& url) {
    if (dataRef == nullptr || *dataRef == nullptr) return false;
    const Size size = GetHandleSize(dataRef);
    const char* bytes = *dataRef;
    const void* end = std::memchr(bytes, '\0', static_cast<std::size_t>(size));
    if (end == nullptr) return false;
    url.assign(bytes, static_cast<const char*>(end));
    return true;
}

// Writes at most what was asked for; more makes curl stop the transfer.
std::size_t WriteBody(char* data, std::size_t unit, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = unit * count;
    const std::size_t room = transfer->size - transfer->written;
    const std::size_t taken = std::min(bytes, room);
    std::memcpy(transfer->destination + transfer->written, data, taken);
    transfer->written += static_cast<UInt32>(taken);
    return taken; // fewer than given: curl stops (the bytes asked for are all here)
}

std::size_t DiscardBody(char*, std::size_t unit, std::size_t count, void*) {
    return unit * count;
}

// An easy handle with the safe options for a URL.
CURL* MakeEasy(const std::string& url, Transfer* transfer) {
    CURL* easy = toolbox::net::NewSafeEasy(url.c_str(), kProtocols);
    if (easy == nullptr) return nullptr;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    return easy;
}

// Sets a transfer up as a size request or a ranged read.
void Prepare(Transfer& transfer) {
    if (transfer.sizeRequest) {
        curl_easy_setopt(transfer.easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(transfer.easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
        return;
    }
    const std::string range =
        std::to_string(transfer.offset) + "-" + std::to_string(transfer.offset + transfer.size - 1);
    curl_easy_setopt(transfer.easy, CURLOPT_RANGE, range.c_str()); // curl copies the text
    curl_easy_setopt(transfer.easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(transfer.easy, CURLOPT_WRITEDATA, &transfer);
}

// The result of a finished transfer.
OSErr ResultOf(Transfer& transfer, CURLcode code) {
    if (transfer.sizeRequest) {
        if (code != CURLE_OK)
            return code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_FILE_COULDNT_READ_FILE
                       ? OSErr{fnfErr}
                       : OSErr{dataHTransferErr};
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length < 0) return dataHSizeUnknownErr;
        *transfer.fileSize = static_cast<SInt64>(length);
        return noErr;
    }
    // Stopped by WriteBody once everything asked for was there: that is success.
    if (code == CURLE_WRITE_ERROR && transfer.written == transfer.size) code = CURLE_OK;
    if (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_FILE_COULDNT_READ_FILE) return fnfErr;
    if (code != CURLE_OK) return dataHTransferErr;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    char* scheme = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_SCHEME, &scheme);
    const bool http =
        scheme != nullptr && (std::strcmp(scheme, "HTTP") == 0 || std::strcmp(scheme, "HTTPS") == 0 ||
                              std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    // A whole body (200) is the range asked for only when that range starts the file.
    if (http && status != 206 && !(status == 200 && transfer.offset == 0)) return dataHRangeIgnoredErr;
    if (transfer.written < transfer.size) return eofErr;
    return noErr;
}

// On the executor: the transfer's completion, then the count of posted completions.
void RunCompletion(std::intptr_t transferWord, std::intptr_t result, std::intptr_t) {
    auto* transfer = reinterpret_cast<Transfer*>(transferWord);
    Handler* handler = transfer->handler;
    if (transfer->completion != nullptr)
        transfer->completion(transfer->sizeRequest ? nullptr : transfer->destination, transfer->refCon,
                             static_cast<OSErr>(result));
    transfer->completionRan.store(true);
    handler->posted.fetch_sub(1);
}

// Removes a transfer from curl and frees its easy handle.
void EndTransfer(Handler& handler, Transfer& transfer) {
    if (transfer.easy == nullptr) return;
    curl_multi_remove_handle(handler.multi, transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
}

// Cancels every transfer; returns once no completion of the handler is pending.
void CancelAll(Handler& handler) {
    for (auto& transfer : handler.transfers)
        EndTransfer(handler, *transfer);
    while (handler.posted.load() > 0)
        std::this_thread::yield();
    handler.transfers.clear();
}

ComponentResult Queue(Handler* handler, std::unique_ptr<Transfer> transfer) {
    if (handler == nullptr) return badComponentInstance;
    if (handler->url.empty() || !handler->open) return dataHNotOpenErr;
    if (handler->multi == nullptr) handler->multi = curl_multi_init();
    transfer->handler = handler;
    transfer->easy = MakeEasy(handler->url, transfer.get());
    if (handler->multi == nullptr || transfer->easy == nullptr) {
        if (transfer->easy != nullptr) curl_easy_cleanup(transfer->easy);
        return memFullErr;
    }
    Prepare(*transfer);
    if (curl_multi_add_handle(handler->multi, transfer->easy) != CURLM_OK) {
        curl_easy_cleanup(transfer->easy);
        return memFullErr;
    }
    handler->transfers.push_back(std::move(transfer));
    return noErr;
}

} // namespace

bool URLDataHandlerCanDo(SInt16 selector) {
    return selector == kDataHGetFileSizeAsyncSelect;
}

void ForgetURLDataHandler(ComponentInstance instance) {
    std::unique_ptr<Handler> handler;
    {
        std::lock_guard lock(gHandlersMutex);
        auto found = Handlers().find(instance);
        if (found == Handlers().end()) return;
        handler = std::move(found->second);
        Handlers().erase(found);
    }
    CancelAll(*handler);
    if (handler->multi != nullptr) curl_multi_cleanup(handler->multi);
}

} // namespace toolbox::quicktime

using namespace toolbox::quicktime;

DataHCompletionUPP NewDataHCompletionUPP(DataHCompletionProcPtr routine) {
    return routine;
}

void DisposeDataHCompletionUPP(DataHCompletionUPP) {}

Component GetDataHandler(Handle dataRef, OSType dataHandlerSubType, long) {
    std::string url;
    if (dataHandlerSubType != URLDataHandlerSubType || !URLOfDataRef(dataRef, url)) return nullptr;
    return IsReadableScheme(SchemeOf(url)) ? URLDataHandlerComponent() : nullptr;
}

ComponentResult DataHSetDataRef(DataHandler handler, Handle dataRef) {
    Handler* state = HandlerOf(handler);
    if (state == nullptr) return badComponentInstance;
    std::string url;
    if (!URLOfDataRef(dataRef, url) || !IsReadableScheme(SchemeOf(url))) return paramErr;
    state->url = url;
    return noErr;
}

ComponentResult DataHOpenForRead(DataHandler handler) {
    Handler* state = HandlerOf(handler);
    if (state == nullptr) return badComponentInstance;
    if (state->url.empty()) return dataHNotOpenErr;
    state->open = true;
    return noErr;
}

ComponentResult DataHCloseForRead(DataHandler handler) {
    Handler* state = HandlerOf(handler);
    if (state == nullptr) return badComponentInstance;
    CancelAll(*state);
    state->open = false;
    return noErr;
}

ComponentResult DataHGetFileSize64(DataHandler handler, SInt64* fileSize) {
    Handler* state = HandlerOf(handler);
    if (state == nullptr) return badComponentInstance;
    if (fileSize == nullptr) return paramErr;
    if (state->url.empty()) return dataHNotOpenErr;
    Transfer transfer;
    transfer.sizeRequest = true;
    transfer.fileSize = fileSize;
    transfer.easy = MakeEasy(state->url, &transfer);
    if (transfer.easy == nullptr) return memFullErr;
    Prepare(transfer);
    const OSErr result = ResultOf(transfer, curl_easy_perform(transfer.easy));
    curl_easy_cleanup(transfer.easy);
    return result;
}

ComponentResult DataHGetFileSizeAsync(DataHandler handler, SInt64* fileSize, DataHCompletionUPP completion,
                                      long refCon) {
    if (fileSize == nullptr) return paramErr;
    auto transfer = std::make_unique<Transfer>();
    transfer->sizeRequest = true;
    transfer->fileSize = fileSize;
    transfer->completion = completion;
    transfer->refCon = refCon;
    Handler* state = HandlerOf(handler);
    if (state != nullptr) state->open = true; // a size request opens for reading as well
    return Queue(state, std::move(transfer));
}

ComponentResult DataHReadAsync(DataHandler handler, Ptr dataPtr, UInt32 dataSize, const SInt64* dataOffset,
                               DataHCompletionUPP completion, long refCon) {
    if (dataPtr == nullptr || dataOffset == nullptr || *dataOffset < 0 || dataSize == 0) return paramErr;
    auto transfer = std::make_unique<Transfer>();
    transfer->destination = dataPtr;
    transfer->size = dataSize;
    transfer->offset = *dataOffset;
    transfer->completion = completion;
    transfer->refCon = refCon;
    return Queue(HandlerOf(handler), std::move(transfer));
}

ComponentResult DataHTask(DataHandler handler) {
    Handler* state = HandlerOf(handler);
    if (state == nullptr) return badComponentInstance;
    if (state->multi == nullptr) return noErr;
    int running = 0;
    curl_multi_perform(state->multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(state->multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        const CURLcode code = message->data.result;
        const OSErr result = ResultOf(*transfer, code);
        EndTransfer(*state, *transfer);
        transfer->finished = true;
        state->posted.fetch_add(1);
        while (!PostInterruptRoutine(&RunCompletion, reinterpret_cast<std::intptr_t>(transfer), result, 0))
            std::this_thread::yield();
    }
    // Transfers whose completion has run are done with.
    std::erase_if(state->transfers, [](const std::unique_ptr<Transfer>& transfer) {
        return transfer->finished && transfer->completionRan.load();
    });
    return noErr;
}

ComponentResult DataHFinishData(DataHandler handler, Ptr request, Boolean cancel) {
    Handler* state = HandlerOf(handler);
    if (state == nullptr) return badComponentInstance;
    if (cancel && request == nullptr) CancelAll(*state);
    return noErr;
}
