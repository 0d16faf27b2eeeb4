// Timed callbacks. An idle pass considers, per timer, only the callbacks between the
// time of the previous pass and the current time, starting from a cursor so that a
// callback fires once per sweep of the clock over its time, in either direction.
#include "timer_callbacks.h"

#include "time_value.h"
#include "timer_clock.h"

#include <vector>

namespace platcore {

namespace {

const TimedCallback& CallbackAt(const CSortedArray& callbacks, std::int32_t index) {
    return *reinterpret_cast<const TimedCallback*>(callbacks.ElementAt(index));
}

// Collects the due records of a clock running backwards, walking down from the cursor.
void CollectBackward(OS_TimerDataRecord& timer, double previous, double now,
                     std::vector<TimedCallback>& due) {
    const CSortedArray& callbacks = *timer.fCallbacks;
    const std::int32_t count = callbacks.Count();
    std::int32_t index = timer.fCursor == kCursorFromEnd ? count : std::min(timer.fCursor, count);
    for (; index >= 1; --index) {
        const TimedCallback& callback = CallbackAt(callbacks, index);
        const double seconds = callback.time.fSeconds;
        if (seconds > previous) continue;
        if (seconds < now) {
            timer.fCursor = index;
            return;
        }
        due.push_back(callback);
        timer.fCursor = index - 1;
    }
}

// Collects the due records of a clock running forwards (or standing), walking up.
void CollectForward(OS_TimerDataRecord& timer, double previous, double now, std::vector<TimedCallback>& due) {
    const CSortedArray& callbacks = *timer.fCallbacks;
    const std::int32_t count = callbacks.Count();
    std::int32_t index = timer.fCursor == kCursorFromEnd ? 1 : std::max(timer.fCursor, 1);
    for (; index <= count; ++index) {
        const TimedCallback& callback = CallbackAt(callbacks, index);
        const double seconds = callback.time.fSeconds;
        if (seconds < previous) continue;
        if (seconds > now) {
            timer.fCursor = index;
            return;
        }
        due.push_back(callback);
        timer.fCursor = index + 1;
    }
}

} // namespace

long CompareTimeKeyFrameData(const void* a, const void* b) {
    return CompareSeconds(static_cast<const TimedCallback*>(a)->time.fSeconds,
                          static_cast<const TimedCallback*>(b)->time.fSeconds);
}

long AddTimedCallback(OS_TimerDataRecord& timer, const TimedCallback& callback) {
    if (timer.fCallbacks == nullptr) {
        timer.fCallbacks =
            new CSortedArray(kInitialCallbackCount, sizeof(TimedCallback), CompareTimeKeyFrameData, 0);
        if (timer.fCallbacks == nullptr) return OS_ErrBadArgument;
    }
    RemoveTimedCallback(timer, callback.identifier);
    if (!timer.fCallbacks->InsertInOrder(&callback)) return OS_ErrNoMemory;
    timer.fCursor = kCursorFromEnd;
    return 0;
}

void RemoveTimedCallback(OS_TimerDataRecord& timer, std::uint32_t identifier) {
    if (timer.fCallbacks == nullptr) return;
    for (std::int32_t index = 1; index <= timer.fCallbacks->Count(); ++index) {
        if (CallbackAt(*timer.fCallbacks, index).identifier == identifier) {
            timer.fCallbacks->DeleteAt(index, 1);
            return;
        }
    }
}

// The due records are collected and the timer's cursor and previous time settled
// before any procedure runs, so a procedure may move, re-rate, re-schedule or free the
// timer without the pass touching it afterwards. Each procedure gets its own copy of
// the record's time.
void IdleTimer(OS_TimerDataRecord& timer) {
    UpdateTime(timer);
    if (timer.fCallbacks == nullptr) return;
    const double previous = timer.fPreviousTime;
    const double now = timer.fTime;
    std::vector<TimedCallback> due;
    if (timer.fRate < 0.0f)
        CollectBackward(timer, previous, now, due);
    else
        CollectForward(timer, previous, now, due);
    timer.fPreviousTime = now;
    for (TimedCallback& callback : due)
        callback.procedure(callback.identifier, &callback.time, callback.context);
}

} // namespace platcore
