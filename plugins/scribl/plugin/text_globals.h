// What the plug-in remembers of the system at start-up, for the natives that need it.
#pragma once

#include <cstdint>

namespace scribl {

// The keyboard script at start-up; focused fields give the keyboard back to it.
extern int16_t textKeyboardScriptCode;
// The system script at start-up.
extern int16_t textSystemScriptCode;
// Whether the system offers antialiased text; measuring consults the antialiasing
// state only when it does.
extern uint8_t textHasAntialias;

} // namespace scribl
