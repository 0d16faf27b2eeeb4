// The measuring and drawing frame.
#include "layout/text_frame.h"

#include <toolbox/gworld.h>
#include <vessa/host_kinds.h>

#include "field/buffer_access.h"
#include "layout/measuring_context.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/sends.h"

namespace scribl {

// Runs a piece of text work with the port chosen, the measuring context taken and the field's
// buffers locked, then undoes all of it whether the work returns or raises. stageOffscreen finds
// the port for offscreen work through the field's runtime. Setup order matters, since cleanup
// relies on how far it got.
GrafPort* stageOffscreen(qel::Machine* machine) {
    qel::Value stage = qel::fqGetField(machine, *selfSlot(machine), Q_RUNTIME);
    qel::Value offscreen = qel::fqSendFor(machine, qel::kTagPointer, Q_GETOFFSCREEN, stage);
    return static_cast<GrafPort*>(fqLookupHandle(machine, offscreen.payload, vessa::kGraphicsWorldKind));
}

void runInTextFrame(qel::Machine* machine, bool offscreen, std::initializer_list<uint16_t> bufferFields,
                    FrameWork& work) {
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    auto count = static_cast<int>(bufferFields.size());
    NativeSlots slots(machine, count);
    LockedBuffers locked;
    bool styleTaken = false;
    auto undo = [&] {
        // Each entry is popped before its unlock, so a raise there does not make a second undo
        // retry it. The reduced size is also its slot index: of three buffers, slot 2 goes first.
        while (!locked.empty()) {
            locked.pop_back();
            unlockBuffer(machine, slots[static_cast<int>(locked.size())]);
        }
        // Must precede SetGWorld, because the saved settings belong to the port used for the work.
        if (styleTaken) textRestoreStyle();
        SetGWorld(savedPort, savedDevice);
    };
    qel::fqProtect(
        machine,
        [&] {
            // The port is switched before textSaveStyle, so the settings saved are those of the
            // port being changed.
            if (offscreen) SetGWorld(stageOffscreen(machine), nullptr);
            textSaveStyle(machine);
            styleTaken = true;
            int index = 0;
            for (uint16_t id : bufferFields)
                *slots[index++] = qel::fqGetField(machine, *selfSlot(machine), id);
            for (index = 0; index < count; ++index)
                locked.push_back(lockBuffer(machine, slots[index]));
            work.run(locked);
            undo();
        },
        [&](int32_t code) {
            // Unlocking may raise again; the first code is the one reported.
            qel::fqProtect(machine, undo, [&](int32_t) { SetGWorld(savedPort, savedDevice); });
            fqJump(machine, code);
        });
    slots.pop();
}

} // namespace scribl
