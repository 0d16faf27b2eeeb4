// The natives of the network loaders: cQTDiskStuff downloads a URL into a file,
// cQTMemoryStuff into memory (see downloads.h for what every transfer does).
//
// The loaders never raise: whatever is raised inside (libcurl's result, kRuntimeFailure for
// an argument that is no STRING or a URL or path of 1024 bytes or more, kOutOfMemory) is
// stored in self's ERRORNUMBER, and PATH, DATA and SIZE keep what they held. A failed LOAD
// leaves in its file what it wrote; a failure before the first byte leaves no file.
//
// The memory loader's DATA is a buffer of the handle table (native_support.h), like the
// host's memory loaders' data, so the host's readers and DELETEDATA take it as well.
#include "native_support.h"
#include "network/downloads.h"
#include "network/network_settings.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"

using namespace filmix::network;
using qel::Machine;
using qel::Value;

namespace {

// URLs and paths are handed on as NUL-terminated text of at most 1023 bytes.
constexpr int32_t kTextBuffer = 1024;

// Downloads the url into destination along the route the proxy snapshot gives it; a
// failure is raised as libcurl's code.
void DownloadOrRaise(Machine* machine, const std::string& url, Destination& destination) {
    const ProxyRoute route = ChooseProxy(gProxies, gProxyDict, url.c_str());
    vessa::checkStatus(machine, Download(url.c_str(), route, destination));
}

// Frees the buffer old pointed to, when it is still a live buffer (a QTLOAD that replaces
// its data); anything else is let be.
void FreeReplacedBuffer(Machine* machine, Value old) {
    if (old.tag != qel::kTagPointer) return;
    void* block = nullptr;
    qel::fqProtect(
        machine,
        [&] {
            block = fqLookupBuffer(machine, old.payload, nullptr);
            fqReleaseHandle(machine, old.payload, qel::kBufferHandleKind);
        },
        [&](int32_t) {
            block = nullptr;
            machine->error = 0;
        });
    std::free(block);
}

} // namespace

// LOAD(url, path): the body of url in a new file at path (created or truncated when the
// first byte arrives, or empty after a good empty transfer); PATH := the path argument.
QEL_NATIVE(cQTDiskStuffLoad) {
    vessa::storingFailureIn(machine, Q_ERRORNUMBER, [&] {
        const std::string url = vessa::boundedStringArgument(machine, 1, kTextBuffer);
        const std::string path = vessa::boundedStringArgument(machine, 2, kTextBuffer);
        FileDestination file(path);
        DownloadOrRaise(machine, url, file);
        vessa::checkStatus(machine, file.Finish());
        qel::fqPutField(machine, vessa::selfOf(machine), Q_PATH, vessa::argumentAt(machine, 2));
    });
}

// QTLOAD(url): the body of url in memory: DATA := its buffer, SIZE := its length. The data
// held before is freed once the new data is in place.
QEL_NATIVE(cQTMemoryStuffQTLoad) {
    vessa::storingFailureIn(machine, Q_ERRORNUMBER, [&] {
        const std::string url = vessa::boundedStringArgument(machine, 1, kTextBuffer);
        MemoryDestination memory;
        DownloadOrRaise(machine, url, memory);
        const auto size = static_cast<int32_t>(memory.Size());
        char* block = memory.Release();
        if (block == nullptr) fqJump(machine, qel::kOutOfMemory);
        const Value old = qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA);
        vessa::storeBufferFields(machine, block, size, Q_DATA, Q_SIZE);
        FreeReplacedBuffer(machine, old);
    });
}

// QTDELETEDATA: frees DATA's buffer and sets DATA to NONE (SIZE stays); NONE, a stale or a
// forged POINTER raises kRuntimeFailure.
QEL_NATIVE(cQTMemoryStuffQTDeleteData) {
    vessa::freeBufferField(machine, Q_DATA);
}
