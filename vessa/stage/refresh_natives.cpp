// cRuntime's screen refresh: the bounding box of the mask is composed in the offscreen
// (project colours, clip region, the document's UPDATE), then shown on the window: by the
// pending transition, or by one copy through the mask region. The mask ends empty.
//
// While it works the refresh keeps the object it is reading or sending to in its result
// slot (the project, the document, the transition and its answer, the document again), so
// a collection during a send cannot lose it, and the result is DOCUMENT after a complete
// refresh. An empty clip or mask stops it at once (result NONE, mask untouched).
//
// A pending transition runs once: TRANSITION is NONE before its UPDATE is sent, so a
// transition that raises does not stay to abort every later refresh. An error from any
// send passes to the caller with the mask kept, so the next refresh shows the area again,
// and with the window's bits unlocked.

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/windows.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "stage/stage_objects.h"

using namespace vessa;

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// Call slot 0: where the refresh keeps the object it works with (see the file comment).
qel::Value& resultSlot(qel::Machine* machine) {
    return machine->frame->slots[qel::kSlotResult];
}

// The project's colour of the three fields (each shifted left by 8), or otherwise when
// PROJECT is NONE.
RGBColor projectColour(qel::Machine* machine, uint16_t red, uint16_t green, uint16_t blue,
                       RGBColor otherwise) {
    resultSlot(machine) = qel::fqGetField(machine, selfOf(machine), Q_PROJECT);
    if (resultSlot(machine).tag == qel::kTagNone) return otherwise;
    return colourOfFields(machine, resultSlot(machine), red, green, blue);
}

// Fills r of the current port with colour through paint (PaintRect or EraseRect), the
// port's fore or back colour set (set, get) for the fill and restored after it.
void fillWith(const Rect& r, RGBColor colour, void (*set)(const RGBColor*), void (*get)(RGBColor*),
              void (*paint)(const Rect*)) {
    RGBColor saved;
    get(&saved);
    set(&colour);
    paint(&r);
    set(&saved);
}

// The composed rectangle as the document and the transition receive it: left, top, width
// and height, INTEGERs.
struct Area {
    qel::Value left, top, width, height;
    explicit Area(const Rect& r)
        : left(qel::makeInteger(r.left)), top(qel::makeInteger(r.top)),
          width(qel::makeInteger(r.right - r.left)), height(qel::makeInteger(r.bottom - r.top)) {}
};

// Reads DOCUMENT into the result slot; true when it is not NONE.
bool readDocument(qel::Machine* machine) {
    resultSlot(machine) = qel::fqGetField(machine, selfOf(machine), Q_DOCUMENT);
    return resultSlot(machine).tag != qel::kTagNone;
}

// Runs the pending transition once: TRANSITION := NONE, then its UPDATE(stage, area). True
// when it answered other than NONE, that is put the pixels on the screen itself.
bool transitionShowed(qel::Machine* machine, const Area& area) {
    resultSlot(machine) = qel::fqGetField(machine, selfOf(machine), Q_TRANSITION);
    if (resultSlot(machine).tag == qel::kTagNone) return false;
    qel::fqPutField(machine, selfOf(machine), Q_TRANSITION, gqVoid);
    resultSlot(machine) = qel::fqSend(machine, Q_UPDATE, resultSlot(machine),
                                      {selfOf(machine), area.left, area.top, area.width, area.height});
    return resultSlot(machine).tag != qel::kTagNone;
}

} // namespace

// REFRESHSCREENS: see the file comment; answers DOCUMENT, or NONE after an early stop.
QEL_NATIVE(cRuntimeRefreshScreens) {
    RgnHandle clip =
        stage::regionOf(machine, qel::fqGetField(machine, selfOf(machine), Q_CLIPREGION)).get(machine);
    if (EmptyRgn(clip)) return;
    const stage::HeldRegion mask =
        stage::regionOf(machine, qel::fqGetField(machine, selfOf(machine), Q_MASKREGION));
    if (EmptyRgn(mask.get(machine))) return;
    const stage::HeldWorld offscreen =
        stage::worldOf(machine, qel::fqGetField(machine, selfOf(machine), Q_OFFSCREEN));
    const stage::HeldWindow window =
        stage::windowOf(machine, qel::fqGetField(machine, selfOf(machine), Q_ONSCREEN));

    // The area to compose: the mask's bounding box within the offscreen, (0, 0, 0, 0) when
    // they share nothing (the document is still told, with an empty rectangle).
    Rect bounds, maskBounds, r;
    GetPortBounds(offscreen.get(machine), &bounds);
    GetRegionBounds(mask.get(machine), &maskBounds);
    SectRect(&maskBounds, &bounds, &r);

    SetGWorld(offscreen.get(machine), nullptr);
    SetOrigin(0, 0);
    GetPortBounds(offscreen.get(machine), &bounds);
    ClipRect(&bounds);
    fillWith(r, projectColour(machine, Q_FORERED, Q_FOREGREEN, Q_FOREBLUE, kBlack), RGBForeColor,
             GetForeColor, PaintRect);
    SetClip(clip); // the offscreen keeps it after the refresh
    fillWith(r, projectColour(machine, Q_BACKRED, Q_BACKGREEN, Q_BACKBLUE, kWhite), RGBBackColor,
             GetBackColor, EraseRect);

    const Area area(r);
    if (readDocument(machine))
        qel::fqSend(machine, Q_UPDATE, resultSlot(machine), {area.left, area.top, area.width, area.height});

    SetGWorld(window.port(machine), nullptr); // and it stays current
    {
        stage::PortBitsLock lock(window.get(machine));
        if (!transitionShowed(machine, area))
            stage::copyToWindow(offscreen.get(machine), window.port(machine), r, mask.get(machine));
    }
    QDFlushPortBuffer(window.port(machine), mask.get(machine));

    if (readDocument(machine)) qel::fqSend(machine, Q_UPDATED, resultSlot(machine));
    SetEmptyRgn(mask.get(machine));
    machine->accumulator = resultSlot(machine);
}

// REFRESHEDSCREENS: nothing to do.
QEL_NATIVE(cRuntimeRefreshedScreens) {}
