// Theme drawing states: a port's pen, colours, background pattern and text settings, saved
// and put back. Each saved state is its own record, so states nest in any order; the
// registry refuses a state that was released or never made.
#include <toolbox/appearance.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <map>
#include <memory>
#include <mutex>

// Copies the current port's drawing settings into a heap record and hands the caller that record's
// address as its state. A map guarded by a mutex owns each record until it is disposed, and a
// state is looked up there by address before it is dereferenced. Setting a state writes to
// whichever port is current at that moment, which need not be the one it was read from.
struct ThemeDrawingStateRecord {
    Point penSize;
    SInt16 penMode = patCopy;
    RGBColor foreColor, backColor;
    Pattern backPattern;
    SInt16 textFont = 0, textSize = 0, textMode = 1;
    Style textFace = 0;
};

namespace {

struct StateRegistry {
    std::mutex mutex;
    std::map<ThemeDrawingState, std::unique_ptr<ThemeDrawingStateRecord>> live;
};

StateRegistry& States() {
    static StateRegistry registry;
    return registry;
}

} // namespace

OSStatus GetThemeDrawingState(ThemeDrawingState* state) {
    if (state == nullptr) return paramErr;
    *state = nullptr;
    GrafPtr port = CurrentPort();
    if (port == nullptr) return paramErr;
    auto saved = std::make_unique<ThemeDrawingStateRecord>(ThemeDrawingStateRecord{
        port->penSize, port->penMode, port->foreColor, port->backColor, port->backPattern, port->textFont,
        port->textSize, port->textMode, port->textFace});
    std::lock_guard guard(States().mutex);
    *state = saved.get();
    // The key is read and the slot made before the assignment empties saved; std::move by itself
    // is only a cast.
    States().live[saved.get()] = std::move(saved);
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow) {
    GrafPtr port = CurrentPort();
    // Declared before the guard, so destroyed after it: a disposed record is freed once the mutex
    // is unlocked.
    std::unique_ptr<ThemeDrawingStateRecord> released;
    std::lock_guard guard(States().mutex);
    auto found = States().live.find(state);
    if (found == States().live.end()) return paramErr;
    if (port != nullptr) {
        const ThemeDrawingStateRecord& saved = *found->second;
        port->penSize = saved.penSize;
        port->penMode = saved.penMode;
        port->foreColor = saved.foreColor;
        port->backColor = saved.backColor;
        port->backPattern = saved.backPattern;
        port->textFont = saved.textFont;
        port->textSize = saved.textSize;
        port->textMode = saved.textMode;
        port->textFace = saved.textFace;
    }
    // Disposal does not depend on a port: with none, the record still goes and the call answers
    // paramErr.
    if (disposeNow) {
        released = std::move(found->second);
        States().live.erase(found);
    }
    return port != nullptr ? noErr : paramErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState state) {
    std::lock_guard guard(States().mutex);
    return States().live.erase(state) == 1 ? noErr : paramErr;
}

namespace toolbox::appearance {

int LiveDrawingStates() {
    std::lock_guard guard(States().mutex);
    return static_cast<int>(States().live.size());
}

} // namespace toolbox::appearance
