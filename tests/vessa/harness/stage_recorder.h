// What the stage tests' document and pending transition (tests/vessa/harness/stage.q)
// record when a refresh sends them UPDATE and UPDATED, and what the document paints.
// Reset by each test; main machine only.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// One call a refresh made to the document or the transition.
struct StageCall {
    std::string message;                         // "UPDATE", "UPDATED" or "TRANSITION"
    int32_t x = 0, y = 0, width = 0, height = 0; // UPDATE's rectangle
    GrafPtr port = nullptr;                      // the current port during the call
    std::vector<Rect> clip;                      // that port's clip region, as rectangles
    uint32_t stageOffscreen = 0;                 // TRANSITION: the payload of the stage argument's OFFSCREEN
    int32_t stageTransitionTag = 0;              // TRANSITION: the tag of the stage's TRANSITION meanwhile
    SInt32 bitsLockCount = 0;                    // TRANSITION: the current port's bits lock count
};

struct StageRecorder {
    std::vector<StageCall> calls;
    // What the document paints during UPDATE (in colour, into the current port), if anything.
    std::optional<Rect> paint;
    uint32_t paintColour = 0xFFFF0000;

    void reset() { *this = StageRecorder{}; }
};

// The one recorder the natives write to.
StageRecorder& stageRecorder();

} // namespace harness
