// The clock every cAnimatedCursor shares: frames advance at most once per TICKCOUNT
// ticks, and the position is common to all animated cursors, so two of them in turn
// continue each other's count.
#pragma once

#include <cstdint>

namespace vessa::cursors {

struct AnimationClock {
    uint32_t dueTick = 0; // the tick count after which the next frame is due (unsigned, wraps)
    int32_t position = 0; // the current frame, from 1; 0 before the first
};

// The process-wide clock; unlocked, since the natives run only on the main machine.
AnimationClock& animationClock();

} // namespace vessa::cursors
