// The clock arithmetic of timers: bringing a timer's time up to date, anchoring it to
// the library clock, starting it and changing its rate. Callers check their arguments.
#pragma once

#include "timer_record.h"

namespace platcore {

// Recomputes the time of an advancing timer and stops it at the bound it runs towards.
void UpdateTime(OS_TimerDataRecord& timer);
// Ties the timer's current time to the clock's now and forgets the callback cursor.
void Anchor(OS_TimerDataRecord& timer);
// Starts an advancing timer unless it stands at the bound it runs towards; forced, it
// re-anchors a running clock at its current time.
void CheckToStartTimer(OS_TimerDataRecord& timer, bool forced);
// Limits seconds to [start, stop].
double ClampToRange(const OS_TimerDataRecord& timer, double seconds);
// Moves the time to seconds (clamped) and restarts the timer.
void MoveTo(OS_TimerDataRecord& timer, double seconds);
// Sets the rate, joining or leaving the running list; OS_ErrNoMemory when the list
// cannot grow (the timer is then unchanged).
long ChangeRate(OS_TimerDataRecord& timer, float rate);
// Takes a listed timer out of the running list and renumbers the timers behind it.
void RemoveFromRunningList(OS_TimerDataRecord& timer);
// The running timer at a 1-based position.
OS_TimerDataRecord* RunningTimerAt(std::int32_t position);

} // namespace platcore
