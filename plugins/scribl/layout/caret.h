// The caret's blink phase, shared by every text field while the plug-in is loaded.
#pragma once

#include <cstdint>

namespace scribl {

// Whether the caret is in its visible phase; drawing shows a caret only then.
extern uint8_t textCaretShown;
// Tick after which the caret next changes phase. It starts at -1, before the first tick,
// so the first IDLECARET shows the caret even at tick 0.
extern int32_t textNextBlinkTime;

// Back to the state of a freshly loaded plug-in: hidden, blinking at the next idle.
inline void resetCaret() {
    textCaretShown = 0;
    textNextBlinkTime = -1;
}

} // namespace scribl
