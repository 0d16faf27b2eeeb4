// The stage refresh and one region transition pass on a 1024 by 768 stage, each against
// CopyBits srcCopy of the same area through the same mask, measured in the same run: the
// peer runs first and every later benchmark reports its time as a ratio to the peer's
// ("peer_ratio"). The refresh paints, erases, copies and flushes (about 5 times the
// copy is the goal); a transition pass with the clock already past its end builds the
// shape, takes the region differences, copies and flushes (about 3 times).

#include <benchmark/benchmark.h>
#include <toolbox/clock.h>
#include <toolbox/display.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/time_bases.h>
#include <toolbox/windows.h>
#include <vessa/host_kinds.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "callback_frame.h"
#include "host_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/kernel.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace {

constexpr SInt16 kWidth = 1024, kHeight = 768;
constexpr Rect kStage{0, 0, kHeight, kWidth};

// Seconds per iteration of the peer, once it has run.
double peerSeconds = 0;

// A stage of the benchmark size on a headless window, with a full clip and mask, made
// through the real natives in a callback frame that stays for the benchmark's run. Its
// cRuntime lives in a rooted stack slot.
class BenchStage {
  public:
    BenchStage() : machine(fqMainContext()), frame(machine) {
        roots = fqUse(machine, 4);
        CreateNewWindow(kPlainWindowClass, 0, &kStage, &window);
        ShowWindow(window);
        check(frame.run([&] {
            windowId = fqRegisterHandle(machine, vessa::kWindowKind, window);
            roots[0] = qel::fqCreate(machine, Q_CRUNTIME);
            qel::Value offscreen = qel::fqSend(machine, Q_CREATEOFFSCREEN, roots[0],
                                               {qel::makeInteger(kWidth), qel::makeInteger(kHeight)});
            offscreenId = offscreen.payload;
            qel::fqPutField(machine, roots[0], Q_OFFSCREEN, offscreen);
            qel::fqPutField(machine, roots[0], Q_ONSCREEN, qel::makeValue(qel::kTagPointer, windowId));
            for (uint16_t field : {Q_CLIPREGION, Q_MASKREGION}) {
                roots[1] = qel::fqCreate(machine, Q_CREGION);
                qel::fqSend(machine, Q_WITHRECTANGLE, roots[1],
                            {qel::makeInteger(0), qel::makeInteger(0), qel::makeInteger(kWidth),
                             qel::makeInteger(kHeight)});
                qel::fqPutField(machine, roots[0], field, roots[1]);
            }
            roots[1] = qel::fqCreate(machine, Q_CEMPTYDOCUMENT);
            qel::fqPutField(machine, roots[0], Q_DOCUMENT, roots[1]);
            mask = regionOf(Q_MASKREGION);
        }));
    }
    ~BenchStage() {
        frame.run([&] {
            for (uint16_t field : {Q_CLIPREGION, Q_MASKREGION})
                qel::fqSend(machine, Q_TERMINATEDATA, qel::fqGetField(machine, roots[0], field));
            qel::fqSend(machine, Q_DELETEOFFSCREEN, roots[0],
                        {qel::makeValue(qel::kTagPointer, offscreenId)});
            fqReleaseHandle(machine, windowId, vessa::kWindowKind);
        });
        DisposeWindow(window);
        fqUse(machine, -4);
    }

    // Sends message (with arguments) under the frame; a raise stops the benchmark run.
    void send(uint16_t message, qel::Value receiver, std::initializer_list<qel::Value> arguments = {}) {
        check(frame.run([&] { qel::fqSend(machine, message, receiver, arguments); }));
    }
    GWorldPtr offscreen() {
        GWorldPtr world = nullptr;
        frame.run([&] {
            world = static_cast<GWorldPtr>(fqLookupHandle(machine, offscreenId, vessa::kGraphicsWorldKind));
        });
        return world;
    }

    qel::Machine* machine;
    vessa::CallbackFrame frame;
    qel::Value* roots = nullptr; // [0] the stage, [1] scratch, [2] a transition
    WindowRef window = nullptr;
    RgnHandle mask = nullptr; // the stage's MASKREGION

  private:
    // A raise means the stage is not what is measured: stop the run loudly.
    static void check(int32_t code) {
        if (code == 0) return;
        std::fprintf(stderr, "bench-stage: a send raised %d\n", code);
        std::exit(1);
    }
    RgnHandle regionOf(uint16_t field) {
        qel::Value data = qel::fqGetField(machine, qel::fqGetField(machine, roots[0], field), Q_DATA);
        return static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
    }
    uint32_t windowId = 0, offscreenId = 0;
};

enum class Role { Peer, Measured };

// Times the loop of body; the peer records its time (each run replaces the one before, so
// the final, longest run counts rather than the one-iteration probe), the others report
// their time against it.
template <typename Body> void measure(benchmark::State& state, Role role, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perIteration = seconds / static_cast<double>(state.iterations());
    if (role == Role::Peer)
        peerSeconds = perIteration;
    else if (peerSeconds > 0)
        state.counters["peer_ratio"] = perIteration / peerSeconds;
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}

// The peer: srcCopy of the whole stage from the offscreen to the window through the mask.
void CopyBitsThroughMask(benchmark::State& state) {
    BenchStage stage;
    SetGWorld(GetWindowPort(stage.window), nullptr);
    const BitMap* from = GetPortBitMapForCopyBits(stage.offscreen());
    const BitMap* to = GetPortBitMapForCopyBits(GetWindowPort(stage.window));
    measure(state, Role::Peer, [&] {
        CopyBits(from, to, &kStage, &kStage, srcCopy, stage.mask);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(CopyBitsThroughMask)->Unit(benchmark::kMicrosecond);

// REFRESHSCREENS of the whole stage with an empty document; the mask is made full again
// before each (the refresh empties it).
void RefreshScreens(benchmark::State& state) {
    BenchStage stage;
    measure(state, Role::Measured, [&] {
        RectRgn(stage.mask, &kStage);
        stage.send(Q_REFRESHSCREENS, stage.roots[0]);
    });
}
BENCHMARK(RefreshScreens)->Unit(benchmark::kMicrosecond);

// One UPDATESAFE pass of a wipe over the whole stage: the movie task moves the clock past
// the end before the first reading.
void TransitionPassPastTheEnd(benchmark::State& state) {
    BenchStage stage;
    ManualClock clock;
    SetClockSource(&clock);
    toolbox::quicktime::SetMoviesTaskHook([&](Movie, SInt32) { clock.AdvanceMicroseconds(2000000); });
    stage.frame.run([&] {
        stage.roots[2] = qel::fqCreate(stage.machine, Q_CWIPELEFTTRANSITIONOP);
        qel::fqPutField(stage.machine, stage.roots[2], Q_DURATION, qel::makeInteger(1));
        qel::fqPutField(stage.machine, stage.roots[2], Q_TIMESCALE, qel::makeInteger(1));
    });
    SetGWorld(GetWindowPort(stage.window), nullptr);
    measure(state, Role::Measured, [&] {
        stage.send(Q_UPDATESAFE, stage.roots[2],
                   {stage.roots[0], qel::makeInteger(0), qel::makeInteger(0), qel::makeInteger(kWidth),
                    qel::makeInteger(kHeight)});
    });
    toolbox::quicktime::SetMoviesTaskHook({});
    SetClockSource(nullptr);
}
BENCHMARK(TransitionPassPastTheEnd)->Unit(benchmark::kMicrosecond);

} // namespace

// RUN: runs the benchmarks selected on the command line.
QEL_NATIVE(oStageBenchRun) {
    toolbox::display::UseBackend(toolbox::display::BackendKind::Headless);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
