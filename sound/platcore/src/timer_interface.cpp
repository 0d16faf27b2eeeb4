// The OS_Timer family and the time manager's idle pass.
#include "platcore/os.h"
#include "report.h"
#include "time_manager.h"
#include "timer_callbacks.h"
#include "timer_clock.h"

#include <cmath>
#include <new>

using namespace platcore;

// A copy of the template: stopped at 0, not listed, no callbacks.
long OS_Timer_Allocate(OS_Timer* timer) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    *timer = nullptr;
    if (gOS_TimerMemoryHeap == nullptr || gOS_Timer_Zero == nullptr) return Reported(OS_ErrNoCallBackQueue);
    void* block = gOS_TimerMemoryHeap->Allocate();
    if (block == nullptr) return OS_ErrNoMemory;
    *timer = new (block) OS_TimerDataRecord(*gOS_Timer_Zero);
    return 0;
}

// Leaves the running list, drops the callbacks and returns the record to its heap.
long OS_Timer_Free(OS_Timer timer) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    if (gOS_TimerMemoryHeap == nullptr) return Reported(OS_ErrNoCallBackQueue);
    if (timer == gOS_Timer_Zero || !gOS_TimerMemoryHeap->IsBlockStart(timer))
        return Reported(OS_ErrBadArgument);
    RemoveFromRunningList(*timer);
    delete timer->fCallbacks;
    timer->fCallbacks = nullptr;
    gOS_TimerMemoryHeap->Free(timer);
    return 0;
}

// stop = start + duration; a negative duration is ignored.
long OS_Timer_SetDuration(OS_Timer timer, OS_Time duration) {
    if (timer == nullptr || duration == nullptr) return Reported(OS_ErrNullObject);
    if (duration->fSeconds < 0.0) return 0;
    UpdateTime(*timer);
    OS_TimeDataRecord stop = timer->fStart;
    CombineTimes(stop, *duration, 1);
    timer->fStop = stop;
    if (timer->fTime > stop.fSeconds) {
        timer->fTime = stop.fSeconds;
        Anchor(*timer);
    }
    CheckToStartTimer(*timer, false);
    return 0;
}

// A start past the stop drags the stop along; a time before the new start moves to it.
long OS_Timer_SetStartTime(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) return Reported(OS_ErrNullObject);
    UpdateTime(*timer);
    timer->fStart = *time;
    if (timer->fStop.fSeconds < time->fSeconds) {
        timer->fStop = *time;
        timer->fTime = time->fSeconds;
        Anchor(*timer);
    } else if (timer->fTime < time->fSeconds) {
        timer->fTime = time->fSeconds;
        Anchor(*timer);
    }
    CheckToStartTimer(*timer, false);
    return 0;
}

// A stop before the start drags the start along; a time past the new stop moves to it.
long OS_Timer_SetStopTime(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) return Reported(OS_ErrNullObject);
    UpdateTime(*timer);
    timer->fStop = *time;
    if (time->fSeconds < timer->fStart.fSeconds) {
        timer->fStart = *time;
        timer->fTime = time->fSeconds;
        Anchor(*timer);
    } else if (timer->fTime > time->fSeconds) {
        timer->fTime = time->fSeconds;
        Anchor(*timer);
    }
    CheckToStartTimer(*timer, false);
    return 0;
}

// Rates must be finite; the running list must exist.
long OS_Timer_SetRate(OS_Timer timer, float rate) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    if (!std::isfinite(rate)) return Reported(OS_ErrBadArgument);
    if (gOS_Timer_Array == nullptr) return Reported(OS_ErrNoCallBackQueue);
    return ChangeRate(*timer, rate);
}

long OS_Timer_GoBy(OS_Timer timer, OS_Time delta) {
    if (timer == nullptr || delta == nullptr) return Reported(OS_ErrNullObject);
    UpdateTime(*timer);
    MoveTo(*timer, timer->fTime + delta->fSeconds);
    return 0;
}

long OS_Timer_SetTime(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) return Reported(OS_ErrNullObject);
    MoveTo(*timer, time->fSeconds);
    return 0;
}

long OS_Timer_SetAsTimeValue(OS_Timer timer, std::uint32_t scale, double value) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    if (scale == 0) return Reported(OS_ErrBadArgument);
    MoveTo(*timer, value / scale);
    return 0;
}

long OS_Timer_GoTo(OS_Timer timer, short toEnd) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    MoveTo(*timer, toEnd != 0 ? timer->fStop.fSeconds : timer->fStart.fSeconds);
    return 0;
}

double OS_Timer_GetAsTimeValue(OS_Timer timer, std::uint32_t scale) {
    if (timer == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0.0;
    }
    UpdateTime(*timer);
    return timer->fTime * scale;
}

// The record keeps its scale: seconds = the timer's time, value = seconds in that scale.
long OS_Timer_GetTime(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) return Reported(OS_ErrNullObject);
    UpdateTime(*timer);
    time->fSeconds = timer->fTime;
    time->fValue = timer->fTime * time->fScale;
    return 0;
}

namespace {

// Copies a bound into a record, which keeps its own scale when it differs.
void CopyBound(const OS_TimeDataRecord& bound, OS_TimeDataRecord& time) {
    if (time.fScale == bound.fScale) {
        time = bound;
        return;
    }
    time.fSeconds = bound.fSeconds;
    time.fValue = bound.fSeconds * time.fScale;
}

} // namespace

long OS_Timer_GetStartTime(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) return Reported(OS_ErrNullObject);
    CopyBound(timer->fStart, *time);
    return 0;
}

long OS_Timer_GetStopTime(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) return Reported(OS_ErrNullObject);
    CopyBound(timer->fStop, *time);
    return 0;
}

long OS_Timer_GetRate(OS_Timer timer, float* rate) {
    if (timer == nullptr || rate == nullptr) return Reported(OS_ErrNullObject);
    *rate = timer->fRate;
    return 0;
}

// 1 when the clock has reached the time in the direction of its rate.
long OS_Timer_TimePassed(OS_Timer timer, OS_Time time) {
    if (timer == nullptr || time == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0;
    }
    UpdateTime(*timer);
    if (timer->fRate < 0.0f) return timer->fTime <= time->fSeconds ? 1 : 0;
    return timer->fTime >= time->fSeconds ? 1 : 0;
}

// 1 when a forward clock stands at or past its stop, or a standing or backward clock
// at or before its start.
long OS_Timer_Finished(OS_Timer timer) {
    if (timer == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0;
    }
    UpdateTime(*timer);
    if (timer->fRate > 0.0f) return timer->fTime >= timer->fStop.fSeconds ? 1 : 0;
    return timer->fTime <= timer->fStart.fSeconds ? 1 : 0;
}

long OS_Timer_Running(OS_Timer timer) {
    if (timer == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0;
    }
    UpdateTime(*timer);
    return timer->fRate != 0.0f ? 1 : 0;
}

long OS_Timer_AddCallback(OS_Timer timer, std::uint32_t identifier, OS_Time time, std::intptr_t context,
                          OS_TimerCallback procedure) {
    if (timer == nullptr || time == nullptr || procedure == nullptr) return Reported(OS_ErrNullObject);
    const long result = AddTimedCallback(*timer, TimedCallback{identifier, *time, context, procedure});
    return result == OS_ErrBadArgument ? Reported(result) : result;
}

long OS_Timer_RemoveCallback(OS_Timer timer, std::uint32_t identifier) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    RemoveTimedCallback(*timer, identifier);
    return 0;
}

long OS_Timer_RemoveAllCallbacks(OS_Timer timer) {
    if (timer == nullptr) return Reported(OS_ErrNullObject);
    if (timer->fCallbacks != nullptr) timer->fCallbacks->Clear();
    return 0;
}

// Updates every running timer and fires its due callbacks. A callback may take timers
// out of the list; the pass then stays at the same position, which now holds the next one.
long OS_TimeManager_DoIdle(void) {
    if (gOS_Timer_Array == nullptr) return Reported(OS_ErrNoCallBackQueue);
    std::int32_t limit = gOS_Timer_Array->Count();
    for (std::int32_t position = 1; position <= limit && position <= gOS_Timer_Array->Count();) {
        OS_TimerDataRecord* timer = RunningTimerAt(position);
        IdleTimer(*timer);
        if (position <= gOS_Timer_Array->Count() && RunningTimerAt(position) == timer)
            ++position;
        else
            --limit;
    }
    return 0;
}
