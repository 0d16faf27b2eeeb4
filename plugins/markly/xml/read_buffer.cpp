// The plug-in's read buffer (see read_buffer.h).
#include "xml/read_buffer.h"

#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/module.h"

namespace markly {

// One block, registered with the kernel, is shared through gBuffer, whose null block means there
// is none. While parsesRunning is above zero an existing buffer can be neither released nor
// replaced.
ReadBuffer gBuffer;
int32_t parsesRunning = 0;

void initializeReadBuffer(qel::Machine* machine) {
    terminateReadBuffer(machine);
    void* block = fqMalloc(kReadBufferSize);
    if (block == nullptr) fqJump(machine, qel::kOutOfMemory);
    qel::fqProtect(
        machine, [&] { gBuffer.id = fqRegisterBuffer(machine, block, kReadBufferSize); },
        [&](int32_t code) {
            fqFree(block);
            fqJump(machine, code);
        });
    // Set only once registration has succeeded, so terminateReadBuffer never releases an id that
    // was not registered.
    gBuffer.block = block;
}

void terminateReadBuffer(qel::Machine* machine) {
    if (gBuffer.block == nullptr) return;
    if (parsesRunning > 0) fqJump(machine, qel::kRuntimeFailure);
    fqReleaseHandle(machine, gBuffer.id, qel::kBufferHandleKind);
    fqFree(gBuffer.block);
    gBuffer = ReadBuffer{};
}

} // namespace markly
