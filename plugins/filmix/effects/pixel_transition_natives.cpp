// cPixelTransitionOp's UPDATESAFE(stage, x, y, width, height): the dissolve and the blinds
// written straight into the pixels of the stage's window, from the stage's QuickTime
// offscreen, a step at a time (effects/pixel_procedures.h). Authoring build only: the
// playback build's native returns at once, so that the stage shows the picture itself.
//
// The rectangle is in the window's coordinates, which are the offscreen's. Every check
// comes before the first pixel is written, and a check that fails gives up with the silent
// code 0 (the qel UPDATE then answers NONE and the stage copies the area itself): a
// DURATION or TIMESCALE of 0 or less, a TIMESCALE whose 16-fold leaves 32 bits (the wait
// would never end), an empty or inverted rectangle, one not wholly inside the offscreen's
// and the window's pixels or not wholly on one screen (made global through the window),
// surfaces without pixels, of different depths, or of a depth other than 16, 24 and 32.
// Values of the wrong kind and a GETID outside 0 to 2 raise kRuntimeFailure.
//
// After each step the common wait lets movies run (MoviesTask) and flushes the window over
// a copy of the stage's mask until the step's time has passed: DURATION units of 16 ×
// TIMESCALE a second, read from a time base made by the first call and kept. Each wait
// looks the offscreen, the window and the mask up again, so a surface released meanwhile
// raises kRuntimeFailure instead of being written.
#include "plugin_stub.h"
#include "qel/native.h"

#if OSTREL_AUTHORING

#include <toolbox/display.h>
#include <toolbox/gworld.h>
#include <toolbox/owned.h>
#include <toolbox/regions.h>
#include <toolbox/time_bases.h>
#include <toolbox/windows.h>
#include <vessa/host_kinds.h>

#include <cstdint>
#include <limits>

#include "effects/pixel_procedures.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace {

using filmix::effects::PixelArea;

// The stage's surfaces as handle-table ids, looked up again wherever they are used.
struct StageSurfaces {
    uint32_t offscreen = 0; // a graphics world
    uint32_t window = 0;    // the window showing the stage
    uint32_t mask = 0;      // the region the stage may draw in

    GWorldPtr Offscreen(qel::Machine* machine) const {
        return static_cast<GWorldPtr>(fqLookupHandle(machine, offscreen, vessa::kGraphicsWorldKind));
    }
    WindowRef Window(qel::Machine* machine) const {
        return static_cast<WindowRef>(fqLookupHandle(machine, window, vessa::kWindowKind));
    }
    CGrafPtr Port(qel::Machine* machine) const {
        CGrafPtr port = GetWindowPort(Window(machine));
        if (port == nullptr) fqJump(machine, qel::kRuntimeFailure);
        return port;
    }
    RgnHandle Mask(qel::Machine* machine) const {
        return static_cast<RgnHandle>(fqLookupHandle(machine, mask, vessa::kRegionKind));
    }
};

// The POINTER id that message (no arguments) sent to receiver answers.
uint32_t PointerAnswer(qel::Machine* machine, qel::Value receiver, uint16_t message) {
    return qel::fqSendFor(machine, qel::kTagPointer, message, receiver).payload;
}

// The surfaces of the stage, argument 1 (read again after each send: a collection may move it).
StageSurfaces StageArgumentSurfaces(qel::Machine* machine) {
    StageSurfaces surfaces;
    surfaces.offscreen = PointerAnswer(machine, vessa::argumentAt(machine, 1), Q_GETQTOFFSCREEN);
    surfaces.window = PointerAnswer(machine, vessa::argumentAt(machine, 1), Q_GETQTONSCREEN);
    const qel::Value region = qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_MASKREGION);
    const qel::Value data = qel::fqGetField(machine, region, Q_DATA);
    if (data.tag != qel::kTagHandle) fqJump(machine, qel::kRuntimeFailure);
    surfaces.mask = data.payload;
    surfaces.Offscreen(machine);
    surfaces.Port(machine);
    surfaces.Mask(machine);
    return surfaces;
}

[[noreturn]] void GiveUp(qel::Machine* machine) {
    fqJump(machine, 0);
}

// self's INTEGER field, which must be above 0 (else the native gives up).
int32_t PositiveField(qel::Machine* machine, uint16_t id) {
    const int32_t value = vessa::integerField(machine, vessa::selfOf(machine), id);
    if (value <= 0) GiveUp(machine);
    return value;
}

// The address of r's top-left pixel in port's pixels (r in the port's coordinates); null
// when the port has no pixels or r is not wholly inside them.
unsigned char* PixelAt(CGrafPtr port, const Rect& r, int bytesPerPixel) {
    PixMapHandle pixels = GetPortPixMap(port);
    Ptr base = GetPixBaseAddr(pixels);
    if (base == nullptr || base == reinterpret_cast<Ptr>(-1)) return nullptr;
    Rect bounds;
    GetPortBounds(port, &bounds);
    if (r.left < bounds.left || r.top < bounds.top || r.right > bounds.right || r.bottom > bounds.bottom)
        return nullptr;
    return reinterpret_cast<unsigned char*>(base) +
           std::ptrdiff_t(r.top - bounds.top) * GetPixRowBytes(pixels) +
           std::ptrdiff_t(r.left - bounds.left) * bytesPerPixel;
}

// True when r of the current port (the window's), made global, lies wholly on the screen
// that holds the most of it.
bool OnOneScreen(const Rect& r) {
    Point topLeft{r.top, r.left}, bottomRight{r.bottom, r.right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    const Rect global{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    GDHandle device = GetMaxDevice(&global);
    if (device == nullptr) return false;
    const Rect& screen = (*device)->bounds;
    return global.left >= screen.left && global.top >= screen.top && global.right <= screen.right &&
           global.bottom <= screen.bottom;
}

// The time base every run resets; made by the first call (kOutOfMemory when it cannot be).
TimeBase SharedTimeBase(qel::Machine* machine) {
    static TimeBase timeBase = nullptr;
    if (timeBase == nullptr) timeBase = NewTimeBase();
    if (timeBase == nullptr) fqJump(machine, qel::kOutOfMemory);
    return timeBase;
}

// The window's port bits locked for the scope; unlocked at its end, also when a raise
// passes, as long as the window still lives (GetWindowPort checks it against the live ones).
class PortBitsLock {
  public:
    explicit PortBitsLock(WindowRef window) : window_(window) { LockPortBits(GetWindowPort(window_)); }
    ~PortBitsLock() {
        if (CGrafPtr port = GetWindowPort(window_); port != nullptr) UnlockPortBits(port);
    }
    PortBitsLock(const PortBitsLock&) = delete;
    PortBitsLock& operator=(const PortBitsLock&) = delete;

  private:
    WindowRef window_;
};

// The common wait (see the file comment). It also checks that the surfaces still stand
// where the procedure writes.
class CommonWait final : public filmix::effects::StepWait {
  public:
    CommonWait(qel::Machine* machine, const StageSurfaces& surfaces, TimeBase timeBase, int32_t stepTime,
               int32_t stepScale)
        : machine_(machine), surfaces_(surfaces), timeBase_(timeBase), stepTime_(stepTime),
          stepScale_(stepScale), source_(PixelsOf(surfaces.Offscreen(machine))),
          target_(PixelsOf(surfaces.Port(machine))), working_(NewRgn()) {
        if (working_ == nullptr) fqJump(machine, qel::kOutOfMemory);
        SetTimeBaseRate(timeBase_, WrappingLong2Fix(1));
        SetTimeBaseValue(timeBase_, 0, stepScale_);
    }
    void EndStep() override {
        for (;;) {
            MoviesTask(nullptr, 0);
            CopyRgn(surfaces_.Mask(machine_), working_.get());
            QDFlushPortBuffer(surfaces_.Port(machine_), working_.get());
            if (GetTimeBaseTime(timeBase_, stepScale_, nullptr) >= stepTime_) break;
        }
        // The world and the window must still be there, their pixels where they were.
        if (PixelsOf(surfaces_.Offscreen(machine_)) != source_ ||
            PixelsOf(surfaces_.Port(machine_)) != target_)
            fqJump(machine_, qel::kRuntimeFailure);
        SetTimeBaseValue(timeBase_, 0, stepScale_); // the next step starts
    }

  private:
    // Where a port's pixels lie: the buffer and its row bytes.
    struct Pixels {
        Ptr base;
        SInt32 rowBytes;
        bool operator!=(const Pixels& other) const {
            return base != other.base || rowBytes != other.rowBytes;
        }
    };
    static Pixels PixelsOf(CGrafPtr port) {
        PixMapHandle pixels = GetPortPixMap(port);
        return Pixels{GetPixBaseAddr(pixels), GetPixRowBytes(pixels)};
    }

    qel::Machine* machine_;
    StageSurfaces surfaces_;
    TimeBase timeBase_;
    int32_t stepTime_, stepScale_;
    Pixels source_, target_;
    OwnedRegion working_; // the copy of the mask each flush consumes
};

} // namespace

// UPDATESAFE(stage, x, y, width, height): see the file comment. Answers true once drawn.
QEL_NATIVE(cPixelTransitionOpUpdateSafe) {
    const TimeBase timeBase = SharedTimeBase(machine);
    const SavedGWorld saved;
    const StageSurfaces surfaces = StageArgumentSurfaces(machine);
    const Rect r = vessa::rectangleArguments(machine, 2);
    const int32_t duration = PositiveField(machine, Q_DURATION);
    const int32_t scale = PositiveField(machine, Q_TIMESCALE);
    if (scale > std::numeric_limits<int32_t>::max() / 16) GiveUp(machine);
    if (r.right <= r.left || r.bottom <= r.top) GiveUp(machine);
    const int32_t id = vessa::integerAnswer(machine, vessa::selfOf(machine), Q_GETID);
    if (id < 0 || id >= filmix::effects::kPixelTransitionCount) fqJump(machine, qel::kRuntimeFailure);

    const GWorldPtr offscreen = surfaces.Offscreen(machine);
    const CGrafPtr port = surfaces.Port(machine);
    const SInt16 depth = GetPixDepth(GetGWorldPixMap(offscreen));
    const int depthIndex = filmix::effects::DepthIndex(depth);
    if (depthIndex < 0 || GetPixDepth(GetPortPixMap(port)) != depth) GiveUp(machine);
    const int bytesPerPixel = depth / 8;
    SetGWorld(port, nullptr);
    if (!OnOneScreen(r)) GiveUp(machine);
    const unsigned char* source = PixelAt(offscreen, r, bytesPerPixel);
    unsigned char* target = PixelAt(port, r, bytesPerPixel);
    if (source == nullptr || target == nullptr) GiveUp(machine);

    const PixelArea area{source,           GetPixRowBytes(GetGWorldPixMap(offscreen)),
                         target,           GetPixRowBytes(GetPortPixMap(port)),
                         r.right - r.left, r.bottom - r.top};
    CommonWait wait(machine, surfaces, timeBase, duration, scale * 16);
    const PortBitsLock lock(surfaces.Window(machine));
    filmix::effects::gPixelProcs[std::size_t(id * 3 + depthIndex)](area, wait);
    vessa::answerBoolean(machine, true);
}

#else

// The playback build draws nothing, answers nothing and raises nothing.
QEL_NATIVE(cPixelTransitionOpUpdateSafe) {}

#endif
