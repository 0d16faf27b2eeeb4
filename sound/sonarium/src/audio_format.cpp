// The audio format's shared part: the duration as a Platcore time.
#include "audio_format.h"

CAudioFormat::CAudioFormat() {
    OS_Time_Allocate(&fDurationTime);
}

CAudioFormat::~CAudioFormat() {
    if (fDurationTime != nullptr) OS_Time_Free(fDurationTime);
}

double CAudioFormat::GetDuration(unsigned long scale) {
    if (fDuration == 0 || fDurationTime == nullptr) return 0.0;
    return OS_Time_GetAsTimeValue(fDurationTime, static_cast<std::uint32_t>(scale));
}
