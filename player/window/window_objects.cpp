// The window object of a window, its sizes and points in its coordinates (window_objects.h).

#include "window_objects.h"

#include <cstdint>

#include "../application/player_callbacks.h"
#include "../application/player_state.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/sends.h"

namespace player {

qel::Value windowObjectOf(qel::Machine* machine, WindowRef window) {
    // The reference constant holds the window's number in qel, not a pointer.
    const auto reference = static_cast<int32_t>(reinterpret_cast<std::intptr_t>(GetWRefCon(window)));
    return sendToApplication(machine, Q_GETWINDOW, {qel::makeInteger(reference)});
}

SInt16 askSize(qel::Machine* machine, uint16_t id) {
    qel::Value size = qel::fqSendFor(machine, qel::kTagInteger, id, vessa::selfOf(machine));
    return static_cast<SInt16>(qel::integerOf(size));
}

Point contentPoint(WindowRef window, Point global) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Point{static_cast<SInt16>(global.v - content.top - gWindowOffset.v),
                 static_cast<SInt16>(global.h - content.left - gWindowOffset.h)};
}

Point portLocal(CGrafPtr port, Point global) {
    GrafPtr saved = CurrentPort();
    SetPort(port);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

} // namespace player
