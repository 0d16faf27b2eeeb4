// Timer clock arithmetic and the running list.
#include "timer_clock.h"

#include "clock.h"
#include "platcore/os.h"
#include "time_manager.h"

#include <algorithm>

namespace platcore {

void UpdateTime(OS_TimerDataRecord& timer) {
    const double now = FastMicroseconds();
    if ((timer.fFlags & kTimerAdvancing) == 0 || timer.fRate == 0.0f) return;
    timer.fTime = (now - timer.fRealStart) * timer.fRate + timer.fAnchorTime;
    if (timer.fRate < 0.0f && timer.fTime < timer.fStart.fSeconds) {
        timer.fTime = timer.fStart.fSeconds;
        timer.fFlags &= ~kTimerAdvancing;
    } else if (timer.fRate > 0.0f && timer.fTime > timer.fStop.fSeconds) {
        timer.fTime = timer.fStop.fSeconds;
        timer.fFlags &= ~kTimerAdvancing;
    }
}

void Anchor(OS_TimerDataRecord& timer) {
    timer.fRealStart = FastMicroseconds();
    timer.fAnchorTime = timer.fTime;
    timer.fPreviousTime = timer.fTime;
    timer.fCursor = kCursorFromEnd;
}

// A clock moved onto the bound it runs towards does not start; when it was advancing
// it is stopped and anchored there, so its next reading does not run on from the old
// anchor.
void CheckToStartTimer(OS_TimerDataRecord& timer, bool forced) {
    if (!forced && (timer.fFlags & kTimerAdvancing) != 0) return;
    if (timer.fRate == 0.0f) {
        Anchor(timer);
        return;
    }
    const bool atBound = (timer.fRate > 0.0f && timer.fTime >= timer.fStop.fSeconds) ||
                         (timer.fRate < 0.0f && timer.fTime <= timer.fStart.fSeconds);
    if (atBound) {
        if ((timer.fFlags & kTimerAdvancing) != 0) {
            timer.fFlags &= ~kTimerAdvancing;
            Anchor(timer);
        }
        return;
    }
    Anchor(timer);
    timer.fFlags |= kTimerAdvancing;
}

double ClampToRange(const OS_TimerDataRecord& timer, double seconds) {
    return std::max(timer.fStart.fSeconds, std::min(timer.fStop.fSeconds, seconds));
}

void MoveTo(OS_TimerDataRecord& timer, double seconds) {
    timer.fTime = ClampToRange(timer, seconds);
    CheckToStartTimer(timer, true);
}

OS_TimerDataRecord* RunningTimerAt(std::int32_t position) {
    OS_TimerDataRecord* timer = nullptr;
    gOS_Timer_Array->GetAt(position, &timer, 1);
    return timer;
}

void RemoveFromRunningList(OS_TimerDataRecord& timer) {
    if (timer.fActiveIndex == 0 || gOS_Timer_Array == nullptr) return;
    gOS_Timer_Array->DeleteAt(timer.fActiveIndex, 1);
    for (std::int32_t position = timer.fActiveIndex; position <= gOS_Timer_Array->Count(); ++position)
        RunningTimerAt(position)->fActiveIndex = position;
    timer.fActiveIndex = 0;
}

// The time continues from its current value at the new rate; at rate 0 it stands still.
long ChangeRate(OS_TimerDataRecord& timer, float rate) {
    if (rate == timer.fRate) return 0;
    if (timer.fRate == 0.0f) {
        OS_TimerDataRecord* listed = &timer;
        if (gOS_Timer_Array->Push(&listed) == 0) return OS_ErrNoMemory;
        timer.fActiveIndex = gOS_Timer_Array->Count();
        timer.fCursor = kCursorFromEnd;
    } else {
        UpdateTime(timer);
        if (rate == 0.0f) {
            RemoveFromRunningList(timer);
            timer.fFlags &= ~kTimerAdvancing;
        }
    }
    timer.fRate = rate;
    CheckToStartTimer(timer, true);
    return 0;
}

} // namespace platcore
