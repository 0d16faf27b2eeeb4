// The stream of a cMW_File (see file_stream.h).
#include "files/file_stream.h"

#include <vessa/host_kinds.h>

#include <sys/types.h>

#include "native/native_frame.h"
#include "plugin_stub.h"
#include "qel/handles.h"

namespace merrow {

uint32_t selfStreamId(qel::Machine* machine) {
    // The field's value arrives in the machine's accumulator, so the tag check must come before
    // its payload is taken as an id.
    qel::fqGetField(machine, selfOf(machine), Q_FILEPOINTER);
    fqVerify(machine, qel::kTagPointer);
    return machine->accumulator.payload;
}

FILE* selfStream(qel::Machine* machine) {
    // The cast relies on File_OpenAUX registering a FILE* under this same kind.
    return static_cast<FILE*>(fqLookupHandle(machine, selfStreamId(machine), vessa::kFileStreamKind));
}

void setLastResult(qel::Machine* machine, int32_t status) {
    putIntegerField(machine, Q_LASTOPERATIONRESULT, status);
}

int32_t reposition(FILE* stream, int64_t offset, int whence) {
    // A successful fseeko also clears the end-of-file indicator, so reading can resume.
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

} // namespace merrow
