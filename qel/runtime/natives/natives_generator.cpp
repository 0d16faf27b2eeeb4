// Natives of GENERATOR that open and close its output file, and the writing under them.
//
// A regular target file is replaced atomically: the text goes to a temporary file in the
// same folder ("<path>.XXXXXX"), which is flushed, synced and closed, and only then
// renamed over the target. Any failure removes the temporary file and raises the
// system's error number, so the previous file stays intact. A target that exists but is
// not a regular file (a device, a pipe) cannot be replaced and is written directly.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "natives/natives_generator.h"
#include "natives/natives_sequence.h"
#include "qel/handles.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Handle-table kind of a generator's output stream.
constexpr uint32_t kGeneratorStreamKind = 0x47454E52; // 'GENR'
// A path is copied into a buffer of this size, its NUL included.
constexpr int32_t kPathBufferSize = 1024;

// An open output: the stream and, when it writes through a temporary file, both paths.
struct GeneratorStream {
    FILE* stream = nullptr;
    std::string temporaryPath; // empty when the target is written directly
    std::string targetPath;
};

// Every stream a generator holds open, so that the ones a program leaves open (an error
// unwound past its close) are closed when the kernel shuts down.
struct OpenStreams {
    std::mutex lock;
    std::set<GeneratorStream*> streams;
};

OpenStreams& openStreams() {
    static OpenStreams instance;
    return instance;
}

void rememberStream(GeneratorStream* open) {
    std::lock_guard guard(openStreams().lock);
    openStreams().streams.insert(open);
}

void forgetStream(GeneratorStream* open) {
    std::lock_guard guard(openStreams().lock);
    openStreams().streams.erase(open);
}

// The error number of a failed call, never 0 (which would be a silent cancel).
int32_t systemError() {
    return errno != 0 ? errno : EIO;
}

// The "File" field of the generator in slot 1.
Value fileField(Machine* machine) {
    fqOverflow(machine, -1);
    *--machine->stack = slot(machine, kSlotSelf);
    fqGet(machine, kernelMessage(machine, kFileMessage));
    ++machine->stack;
    return machine->accumulator;
}

// "File" of the generator in slot 1 := value.
void setFileField(Machine* machine, Value value) {
    fqOverflow(machine, -2);
    *--machine->stack = value;
    *--machine->stack = slot(machine, kSlotSelf);
    fqPut(machine, kernelMessage(machine, kFileMessage));
    machine->stack += 2;
}

// Takes the open stream out of the generator: "File" becomes NONE and the handle is
// released. Null when the generator is closed.
std::unique_ptr<GeneratorStream> detachStream(Machine* machine) {
    Value file = fileField(machine);
    if (file.tag == kTagNone) return nullptr;
    if (file.tag != kTagPointer) fail(machine);
    auto* open = static_cast<GeneratorStream*>(fqLookupHandle(machine, file.payload, kGeneratorStreamKind));
    setFileField(machine, gqVoid);
    fqReleaseHandle(machine, file.payload, kGeneratorStreamKind);
    forgetStream(open);
    return std::unique_ptr<GeneratorStream>(open);
}

// Closes a stream without keeping what it wrote.
void abandon(GeneratorStream& open) {
    if (open.stream != nullptr) std::fclose(open.stream);
    open.stream = nullptr;
    if (!open.temporaryPath.empty()) unlink(open.temporaryPath.c_str());
}

// Flushes, syncs and closes a stream and puts the temporary file in the target's place;
// answers 0 or the error number of the step that failed (the target then is untouched).
int32_t finish(GeneratorStream& open) {
    int32_t error = 0;
    if (std::fflush(open.stream) != 0 || std::ferror(open.stream)) error = systemError();
    if (error == 0 && !open.temporaryPath.empty() && fsync(fileno(open.stream)) != 0) error = systemError();
    if (std::fclose(open.stream) != 0 && error == 0) error = systemError();
    open.stream = nullptr;
    if (error == 0 && !open.temporaryPath.empty() &&
        std::rename(open.temporaryPath.c_str(), open.targetPath.c_str()) != 0)
        error = systemError();
    if (error != 0 && !open.temporaryPath.empty()) unlink(open.temporaryPath.c_str());
    return error;
}

// Closes the generator's stream, if any, keeping what it wrote; raises when that fails.
void closeStream(Machine* machine) {
    std::unique_ptr<GeneratorStream> open = detachStream(machine);
    if (open == nullptr) return;
    int32_t error = finish(*open);
    if (error != 0) fqJump(machine, error);
}

// Opens the output for target: a temporary file beside a regular (or missing) target,
// the target itself otherwise. Raises the system's error number when it cannot.
std::unique_ptr<GeneratorStream> openStream(Machine* machine, const char* target) {
    auto open = std::make_unique<GeneratorStream>();
    open->targetPath = target;
    struct stat status {};
    bool exists = stat(target, &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        open->stream = std::fopen(target, "w");
        if (open->stream == nullptr) fqJump(machine, systemError());
        return open;
    }
    std::string pattern = open->targetPath + ".XXXXXX";
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) fqJump(machine, systemError());
    open->temporaryPath = pattern;
    // The replacement keeps the old file's permissions; a new file gets the usual ones.
    fchmod(descriptor, exists ? (status.st_mode & 07777) : 0644);
    open->stream = fdopen(descriptor, "w");
    if (open->stream == nullptr) {
        int32_t error = systemError();
        close(descriptor);
        unlink(open->temporaryPath.c_str());
        fqJump(machine, error);
    }
    return open;
}

} // namespace

namespace qel::natives {

void writeGeneratorText(Machine* machine, std::string_view text) {
    Value file = fileField(machine);
    if (file.tag != kTagPointer) fail(machine);
    auto* open = static_cast<GeneratorStream*>(fqLookupHandle(machine, file.payload, kGeneratorStreamKind));
    errno = 0;
    if (text.empty() || std::fwrite(text.data(), 1, text.size(), open->stream) == text.size()) return;
    int32_t error = systemError();
    std::unique_ptr<GeneratorStream> failed = detachStream(machine);
    abandon(*failed);
    fqJump(machine, error);
}

void abandonOpenGeneratorStreams() {
    std::lock_guard guard(openStreams().lock);
    for (GeneratorStream* open : openStreams().streams) {
        std::unique_ptr<GeneratorStream> owned(open);
        abandon(*owned);
    }
    openStreams().streams.clear();
}

} // namespace qel::natives

// Opens the file at a path for writing (created or emptied once the generator closes);
// a stream still open is closed first.
void GeneratorOpenFile(Machine* machine) {
    requireArguments(machine, 1);
    char path[kPathBufferSize];
    machine->accumulator = argument(machine, 1);
    fqToCString(machine, path, kPathBufferSize);
    closeStream(machine);
    std::unique_ptr<GeneratorStream> open = openStream(machine, path);
    uint32_t id = 0;
    fqProtect(
        machine,
        [&] {
            id = fqRegisterHandle(machine, kGeneratorStreamKind, open.get());
            setFileField(machine, makeValue(kTagPointer, id));
        },
        [&](int32_t code) {
            if (id != 0) fqReleaseHandle(machine, id, kGeneratorStreamKind);
            abandon(*open);
            fqJump(machine, code);
        });
    rememberStream(open.get());
    open.release(); // the handle table holds it until the generator closes
    answer(machine, gqVoid);
}

// Closes the stream, putting the written file in place; nothing when already closed.
void GeneratorCloseFile(Machine* machine) {
    closeStream(machine);
    answer(machine, gqVoid);
}
