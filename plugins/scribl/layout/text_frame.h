// The frame measuring and drawing natives run in: the field's stage offscreen made
// current (when asked for), the measuring context taken, the field's buffers locked; on
// the way out, also when the work raises, the buffers are unlocked, the port's text
// settings restored and the remembered port made current again.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "layout/line_buffer.h"
#include "qel/errors.h"
#include "qel/machine.h"

struct GrafPort;

namespace scribl {

// The locked buffers, in the order they were asked for.
using LockedBuffers = std::vector<std::span<uint8_t>>;

struct FrameWork {
    virtual ~FrameWork() = default;
    virtual void run(const LockedBuffers& buffers) = 0;
};

// Runs work in the frame; offscreen: make the stage's GETOFFSCREEN world current first.
// bufferFields are the field ids of self whose buffers are locked, in order (and unlocked
// in reverse order).
void runInTextFrame(qel::Machine* machine, bool offscreen, std::initializer_list<uint16_t> bufferFields,
                    FrameWork& work);

template <typename Work>
void inTextFrame(qel::Machine* machine, bool offscreen, std::initializer_list<uint16_t> bufferFields,
                 Work&& work) {
    struct Adapter : FrameWork {
        Work& work;
        explicit Adapter(Work& w) : work(w) {}
        void run(const LockedBuffers& buffers) override { work(buffers); }
    } adapter(work);
    runInTextFrame(machine, offscreen, bufferFields, adapter);
}

// The stage's offscreen world of self (RUNTIME's GETOFFSCREEN, a graphics-world id).
GrafPort* stageOffscreen(qel::Machine* machine);

} // namespace scribl
