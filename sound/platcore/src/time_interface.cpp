// The OS_Time family: time records from the time manager's heap.
#include "clock.h"
#include "platcore/os.h"
#include "report.h"
#include "time_manager.h"
#include "time_value.h"

#include <limits>
#include <new>

using namespace platcore;

// A new record at 0 in the default scale; the time manager must be started.
long OS_Time_Allocate(OS_Time* time) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    *time = nullptr;
    if (gOS_TimeMemoryHeap == nullptr) return Reported(OS_ErrNoCallBackQueue);
    void* block = gOS_TimeMemoryHeap->Allocate();
    if (block == nullptr) return OS_ErrNoMemory;
    *time = new (block) OS_TimeDataRecord(ZeroTime());
    return 0;
}

// Returns a record to the heap; an address that is not a record block is refused.
long OS_Time_Free(OS_Time time) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    if (gOS_TimeMemoryHeap == nullptr) return Reported(OS_ErrNoCallBackQueue);
    if (!gOS_TimeMemoryHeap->IsBlockStart(time)) return Reported(OS_ErrBadArgument);
    gOS_TimeMemoryHeap->Free(time);
    return 0;
}

// Changes the scale alone: value and seconds stay as they were.
long OS_Time_SetScale(OS_Time time, std::uint32_t scale) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    if (scale == 0) return Reported(OS_ErrBadArgument);
    time->fScale = scale;
    return 0;
}

long OS_Time_Copy(OS_Time destination, OS_Time source) {
    if (destination == nullptr || source == nullptr) return Reported(OS_ErrNullObject);
    *destination = *source;
    return 0;
}

// Sets a value given as a signed 64-bit number split in two words.
long OS_Time_SetAsLoHi(OS_Time time, std::uint32_t scale, std::uint32_t low, std::int32_t high) {
    const auto value =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | low);
    return OS_Time_SetAs64(time, scale, value);
}

long OS_Time_SetAs64(OS_Time time, std::uint32_t scale, std::int64_t value) {
    return OS_Time_SetAsTimeValue(time, scale, static_cast<double>(value));
}

long OS_Time_SetAsTimeValue(OS_Time time, std::uint32_t scale, double value) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    if (scale == 0) return Reported(OS_ErrBadArgument);
    SetTimeValue(*time, scale, value);
    return 0;
}

// Parsing times from text is not supported; the record is left unchanged.
long OS_Time_SetAsString(OS_Time time, const char* text) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    OS_Debug_Breakf("OS_SetTimeString: Not Implemented yet");
    return 0;
}

long OS_Time_SetToZero(OS_Time time) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    time->fValue = 0.0;
    time->fSeconds = 0.0;
    return 0;
}

long OS_Time_SetToMaximum(OS_Time time) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    time->fValue = std::numeric_limits<double>::max();
    time->fSeconds = time->fValue / time->fScale;
    return 0;
}

// The clock's current seconds, expressed in the record's own scale.
long OS_Time_SetToSystemTime(OS_Time time) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    time->fSeconds = FastMicroseconds();
    time->fValue = time->fSeconds * time->fScale;
    return 0;
}

std::uint32_t OS_Time_GetScale(OS_Time time) {
    if (time == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0;
    }
    return time->fScale;
}

// Truncates the stored value first, then rescales and truncates again.
long OS_Time_GetAsLoHi(OS_Time time, std::uint32_t scale, std::uint32_t* low, std::int32_t* high) {
    if (time == nullptr || low == nullptr || high == nullptr) return Reported(OS_ErrNullObject);
    const double whole = static_cast<double>(TruncateToInt64(time->fValue));
    const auto value = static_cast<std::uint64_t>(TruncateToInt64(ValueInScale(*time, whole, scale)));
    *low = static_cast<std::uint32_t>(value);
    *high = static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32));
    return 0;
}

std::int64_t OS_Time_GetAs64(OS_Time time, std::uint32_t scale) {
    if (time == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0;
    }
    return TruncateToInt64(ValueInScale(*time, time->fValue, scale));
}

double OS_Time_GetAsTimeValue(OS_Time time, std::uint32_t scale) {
    if (time == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return 0.0;
    }
    return ValueInScale(*time, time->fValue, scale);
}

// Formatting times as text is not supported; the buffer is left unchanged.
long OS_Time_GetAsString(OS_Time time, char* text) {
    if (time == nullptr) return Reported(OS_ErrNullObject);
    OS_Debug_Breakf("OS_GetTimeString: not yet implemented.");
    return 0;
}

long OS_Time_Add(OS_Time a, OS_Time b) {
    if (a == nullptr || b == nullptr) return Reported(OS_ErrNullObject);
    CombineTimes(*a, *b, 1);
    return 0;
}

long OS_Time_Substract(OS_Time a, OS_Time b) {
    if (a == nullptr || b == nullptr) return Reported(OS_ErrNullObject);
    CombineTimes(*a, *b, -1);
    return 0;
}

// -1, 0 or 1 by the seconds; -1 when either record is missing.
long OS_Time_Compare(OS_Time a, OS_Time b) {
    if (a == nullptr || b == nullptr) {
        OS_Debug_ReportError(OS_ErrNullObject);
        return -1;
    }
    return CompareSeconds(a->fSeconds, b->fSeconds);
}
