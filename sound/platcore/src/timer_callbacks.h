// Timed callbacks of a timer and the idle pass that fires them.
#pragma once

#include "timer_record.h"

namespace platcore {

// Orders callback records by the seconds of their times.
long CompareTimeKeyFrameData(const void* a, const void* b);
// Replaces the record with the same identifier (or adds one) in time order.
long AddTimedCallback(OS_TimerDataRecord& timer, const TimedCallback& callback);
// Removes the first record with the identifier, if any.
void RemoveTimedCallback(OS_TimerDataRecord& timer, std::uint32_t identifier);
// Updates a running timer and fires the callbacks its clock swept over since the last pass.
void IdleTimer(OS_TimerDataRecord& timer);

} // namespace platcore
