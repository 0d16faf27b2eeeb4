// cRunWindow's natives for the window's life: making and disposing of it, the port
// bracket, activation, title and visibility. The layout and update are in
// window_layout.cpp, the display modes in display_modes.cpp, the click in mouse_tracking.cpp.

#include <toolbox/display.h>
#include <toolbox/fullscreen.h>
#include <toolbox/windows.h>
#include <vessa/host_kinds.h>

#include <iterator>

#include "../application/player_state.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "run_window_state.h"
#include "window_events.h"
#include "window_snapshot.h"

using namespace vessa;

namespace player {

namespace {

// A document window with the standard handler, resizable, collapse box, full zoom, close box.
constexpr WindowAttributes kDocumentAttributes = 0x0200001F;
// A floating utility window, hidden in full screen, standard handler, collapse and close box.
constexpr WindowAttributes kFloatingAttributes = 0x06000009;

// The six regions of the state, in the order they are made.
RgnHandle* regionSlots[] = {&runWindow().caption, &runWindow().shape,    &runWindow().border,
                            &runWindow().centre,  &runWindow().progress, &runWindow().temporary};

// Disposes of the regions, last made first.
void disposeRegions() {
    for (auto slot = std::rbegin(regionSlots); slot != std::rend(regionSlots); ++slot) {
        if (**slot != nullptr) DisposeRgn(**slot);
        **slot = nullptr;
    }
}

// The live player window; kRuntimeFailure when there is none.
WindowRef liveWindow(qel::Machine* machine) {
    WindowRef window = runWindow().window;
    if (window == nullptr || GetWindowPort(window) == nullptr) fqJump(machine, qel::kRuntimeFailure);
    return window;
}

// Disposes of what INITIALIZEDATA made, whatever got made.
void disposeWindowParts(qel::Machine* machine) {
    RunWindowState& state = runWindow();
    if (state.handler != nullptr) RemoveEventHandler(state.handler);
    state.handler = nullptr;
    if (state.windowId != 0) fqReleaseHandle(machine, state.windowId, kWindowKind);
    state.windowId = 0;
    if (state.window != nullptr) DisposeWindow(state.window);
    state.window = nullptr;
    disposeRegions();
}

} // namespace

WindowRef playerWindow(qel::Machine* machine) {
    return liveWindow(machine);
}

void makeWindowPortCurrent(qel::Machine* machine) {
    SetPort(GetWindowPort(liveWindow(machine)));
}

} // namespace player

using namespace player;

// ACTIVATE(active): the window's port current, clipped to the project area; the stage's
// ACTIVATE with the argument.
QEL_NATIVE(cRunWindowActivate) {
    makeWindowPortCurrent(machine);
    SetClip(runWindow().centre);
    qel::Value active = argumentAt(machine, 1);
    qel::fqSend(machine, Q_ACTIVATE, qel::fqGetField(machine, selfOf(machine), Q_RUNTIME), {active});
}

// FRAME: saves the current port and device (one pair) and makes the window's port current.
QEL_NATIVE(cRunWindowFrame) {
    WindowRef window = liveWindow(machine);
    GetGWorld(&runWindow().savedPort, &runWindow().savedDevice);
    SetPort(GetWindowPort(window));
}

// UNFRAME: the port and device FRAME saved.
QEL_NATIVE(cRunWindowUnframe) {
    SetGWorld(runWindow().savedPort, runWindow().savedDevice);
}

// INITIALIZEDATA(floating): makes the window hidden, with an empty content at the origin so
// that its structure bounds are the frame's insets, installs the event handler and hands
// the window to the stage as its ONSCREEN. Any failure disposes of what was made and raises.
QEL_NATIVE(cRunWindowInitializeData) {
    RunWindowState& state = runWindow();
    if (state.window != nullptr) fqJump(machine, qel::kRuntimeFailure); // one window per process
    qel::fqProtect(
        machine,
        [&] {
            for (RgnHandle* slot : regionSlots) {
                *slot = NewRgn();
                if (*slot == nullptr) fqJump(machine, qel::kOutOfMemory);
            }
            const bool floating = booleanArgument(machine, 1);
            state.floating = floating;
            const Rect empty{0, 0, 0, 0};
            WindowRef made = nullptr;
            OSStatus status =
                CreateNewWindow(floating ? kUtilityWindowClass : kDocumentWindowClass,
                                floating ? kFloatingAttributes : kDocumentAttributes, &empty, &made);
            if (status != noErr) fqJump(machine, status);
            state.window = made;
            GetWindowBounds(made, kWindowStructureRgn, &gWindowAdjustment);
            state.handler = installWindowEventHandler(made);
            if (state.handler == nullptr) fqJump(machine, qel::kOutOfMemory);
            HideWindow(made);
            state.windowRect = mainContentArea();
            state.windowId = fqRegisterHandle(machine, kWindowKind, made);
            qel::fqPutField(machine, qel::fqGetField(machine, selfOf(machine), Q_RUNTIME), Q_ONSCREEN,
                            qel::makeValue(qel::kTagPointer, state.windowId));
            startWindowSnapshot(made);
        },
        [&](int32_t code) {
            disposeWindowParts(machine);
            fqJump(machine, code);
        });
}

// ISSHOWN: BOOLEAN, the window is visible.
QEL_NATIVE(cRunWindowIsShown) {
    answerBoolean(machine, runWindow().window != nullptr && IsWindowVisible(runWindow().window));
}

// SETTITLE(title): the title in the system encoding, at most 255 bytes.
QEL_NATIVE(cRunWindowSetTitle) {
    WindowRef window = liveWindow(machine);
    machine->accumulator = argumentAt(machine, 1);
    if (machine->accumulator.tag == qel::kTagInteger || !qel::isHeapObject(machine->accumulator))
        fqJump(machine, qel::kRuntimeFailure);
    unsigned char title[256] = {};
    fqToSystemPascalString(machine, title, sizeof title);
    SetWTitle(window, title);
    answerNone(machine);
}

// SHOW(show): shows the window for true, hides it for false.
QEL_NATIVE(cRunWindowShow) {
    WindowRef window = liveWindow(machine);
    if (booleanArgument(machine, 1))
        ShowWindow(window);
    else
        HideWindow(window);
}

// TERMINATEDATA: the stage's ONSCREEN := NONE, then the handler, the window and the regions go.
QEL_NATIVE(cRunWindowTerminateData) {
    qel::Value stage = qel::fqGetField(machine, selfOf(machine), Q_RUNTIME);
    if (stage.tag != qel::kTagNone) qel::fqPutField(machine, stage, Q_ONSCREEN, gqVoid);
    RunWindowState& state = runWindow();
    if (state.fullScreenState != nullptr) EndFullScreen(state.fullScreenState, 2);
    state.fullScreenState = nullptr;
    stopWindowSnapshot();
    disposeWindowParts(machine);
    state.displayFlag = kNoDisplayChosen;
}
