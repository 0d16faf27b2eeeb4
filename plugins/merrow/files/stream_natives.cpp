// cMW_File: opening, closing and positioning its stream.
#include <toolbox/owned.h>

#include <vessa/host_kinds.h>

#include <climits>
#include <memory>
#include <sys/types.h>

#include "files/file_stream.h"
#include "native/native_frame.h"
#include "plugin_stub.h"
#include "qel/handles.h"

using namespace merrow;

namespace {

// A text argument for the system's open call, converted into a buffer of size bytes (so
// at most size - 1 bytes). A zero byte inside would cut the text short and open another
// file than the one named, so it is refused.
std::string openArgument(qel::Machine* machine, int n, int32_t size) {
    std::string text = stringArgument(machine, n);
    if (text.find('\0') != std::string::npos) fqJump(machine, qel::kRuntimeFailure);
    auto converted = buffer<std::string>(machine, static_cast<std::size_t>(size));
    machine->accumulator = argumentAt(machine, n);
    fqToSystemCString(machine, converted.data(), size);
    converted.resize(converted.find('\0'));
    return converted;
}

} // namespace

// CLOSEAUX: closes the stream and releases its entry; 0 when it had no error and closed cleanly.
MERROW_NATIVE(File_CloseAUX) {
    FILE* stream = selfStream(machine);
    fqReleaseHandle(machine, selfStreamId(machine), vessa::kFileStreamKind);
    bool clean = std::ferror(stream) == 0;
    clean = std::fclose(stream) == 0 && clean;
    setLastResult(machine, clean ? 0 : -1);
    answerNone(machine);
}

// OPENAUX(path, mode): opens the stream; a failed open changes nothing.
MERROW_NATIVE(File_OpenAUX) {
    std::string path = openArgument(machine, 1, 256);
    std::string mode = openArgument(machine, 2, 4);
    OwnedFile stream(std::fopen(path.c_str(), mode.c_str()));
    answerNone(machine);
    if (stream == nullptr) return;
    int indicator = std::ferror(stream.get());
    if (indicator == 0) {
        uint32_t id = fqRegisterHandle(machine, vessa::kFileStreamKind, stream.get());
        qel::fqProtect(
            machine,
            [&] {
                qel::fqPutField(machine, selfOf(machine), Q_FILEPOINTER,
                                qel::makeValue(qel::kTagPointer, id));
            },
            [&](int32_t code) {
                fqReleaseHandle(machine, id, vessa::kFileStreamKind);
                fqJump(machine, code);
            });
        stream.release(); // self's now
    }
    setLastResult(machine, indicator);
    answerNone(machine);
}

// GETFPPAUX: the position from the start, or NONE when it cannot be told as an INTEGER.
MERROW_NATIVE(File_GetFPPAUX) {
    off_t position = ftello(selfStream(machine));
    if (position < 0 || position > INT32_MAX) return answerNone(machine);
    answerInteger(machine, static_cast<int32_t>(position));
}

// SETFPPAUX(position): moves to the byte offset from the start.
MERROW_NATIVE(File_SetFPPAUX) {
    FILE* stream = selfStream(machine);
    int32_t position = integerArgument(machine, 1);
    setLastResult(machine, reposition(stream, position, SEEK_SET));
    answerNone(machine);
}

// SETFPPTOENDAUX: moves to the end of the file.
MERROW_NATIVE(File_SetFPPToEndAUX) {
    setLastResult(machine, reposition(selfStream(machine), 0, SEEK_END));
    answerNone(machine);
}
