// The Color Picker: asks the user for a colour, starting from a given one.
//
// PickColor shows the prompt and the initial colour, centred on the main screen (the only
// placement there is), and answers in newColorChosen whether a new colour was chosen; the
// colour is then in theColor, which after a cancel still holds the initial colour. The
// profiles, the picker type, the flags and the two procedures are accepted and not used.
//
// Who answers: under the sdl backend, with no input script running, a person, in a small
// modal window of colour swatches (a click selects one; OK or Return chooses it, Cancel or
// Escape cancels). Headless nobody can: the request is recorded and answered by the answerer
// a test installs (a colour, or nothing for a cancel); without one it is cancelled. Every
// request is recorded under either backend (RecordedColorPicks).
#pragma once

#include <toolbox/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the picker's dialog goes.
using DialogPlacementSpec = SInt16;
enum : DialogPlacementSpec { kAtSpecifiedOrigin = 0, kDeepestColorScreen = 1, kCenterOnMainScreen = 2 };

// A colour and the profile it is in (null: the system's RGB).
struct PMColor {
    void* profile = nullptr;
    RGBColor color;
};

struct ColorPickerInfo {
    PMColor theColor;                                     // in: the initial colour; out: the colour chosen
    void* dstProfile = nullptr;                           // not used
    UInt32 flags = 0;                                     // not used
    DialogPlacementSpec placeWhere = kCenterOnMainScreen; // not used: always centred
    Point dialogOrigin{0, 0};                             // not used
    OSType pickerType = 0;                                // not used
    void* eventProc = nullptr;                            // not used
    void* colorProc = nullptr;                            // not used
    UInt32 colorProcData = 0;                             // not used
    unsigned char prompt[256] = {};                       // length-prefixed, UTF-8
    Boolean newColorChosen = false;                       // out: a colour was chosen
};

// Runs the picker (see above); paramErr for a null info.
TOOLBOX_API OSErr PickColor(ColorPickerInfo* info);

namespace toolbox::colorpicker {

// A request as PickColor saw it, and how it ended.
struct ColorPickRecord {
    RGBColor initial;
    std::string prompt;
    std::optional<RGBColor> chosen; // nothing for a cancel
};

// Every request so far, oldest first.
TOOLBOX_API std::vector<ColorPickRecord> RecordedColorPicks();
TOOLBOX_API void ClearRecordedColorPicks();
// Answers headless requests (nothing cancels); an empty function restores the cancel.
TOOLBOX_API void
SetColorPickAnswerer(std::function<std::optional<RGBColor>(const ColorPickRecord&)> answerer);

} // namespace toolbox::colorpicker
