// cRuntime's volume natives over the default output volume: one word, the left channel in
// the high 16 bits and the right in the low 16 bits, 0x0100 full volume on a channel. The
// Sound Manager's statuses are not looked at.

#include <toolbox/sound_manager.h>

#include <algorithm>
#include <cstdint>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/reports.h"

using namespace vessa;

namespace {

// The correction INTIALIZESESSIONVOLUME records (read back minus set, on the whole word)
// and TERMINATESESSIONVOLUME applies. Main machine only.
int32_t gVolumeAdjust = 0;

SInt32 outputVolume() {
    SInt32 level = 0;
    GetDefaultOutputVolume(&level);
    return level;
}

// a + b and a - b on whole 32-bit words, wrapping.
SInt32 wordSum(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
SInt32 wordDifference(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

// INTIALIZESESSIONVOLUME: sets the volume to itself and records how far the read-back
// differs.
QEL_NATIVE(cRuntimeIntializeSessionVolume) {
    const SInt32 original = outputVolume();
    fqPrint("*** cRuntimeIntializeSessionVolume aTempVolume = %x\n", static_cast<unsigned>(original));
    SetDefaultOutputVolume(original);
    gVolumeAdjust = wordDifference(outputVolume(), original);
    fqPrint("*** cRuntimeIntializeSessionVolume gVolumeAdjust adjusted = %x\n",
            static_cast<unsigned>(gVolumeAdjust));
}

// TERMINATESESSIONVOLUME: adds the recorded correction to the current volume (when there
// is one); the correction stays recorded.
QEL_NATIVE(cRuntimeTerminateSessionVolume) {
    if (gVolumeAdjust != 0) SetDefaultOutputVolume(wordSum(outputVolume(), gVolumeAdjust));
    fqPrint("*** cRuntimeTerminateSessionVolume gVolumeAdjust = %x\n", static_cast<unsigned>(gVolumeAdjust));
}

// GETVOLUME: INTEGER, ((left + right) / 2) × 100 / 256 with the left channel signed and the
// right unsigned, truncating; full volume answers 100.
QEL_NATIVE(cRuntimeGetVolume) {
    const auto word = static_cast<uint32_t>(outputVolume());
    const int32_t left = static_cast<int16_t>(word >> 16), right = static_cast<uint16_t>(word & 0xFFFF);
    answerInteger(machine, (left + right) / 2 * 100 / 256);
}

// SETVOLUME(percent): both channels at percent (clamped to 0..100) × 256 / 100, truncated.
QEL_NATIVE(cRuntimeSetVolume) {
    const int32_t percent = std::clamp(integerArgument(machine, 1), 0, 100);
    const int32_t level = percent * 256 / 100;
    SetDefaultOutputVolume(level * 0x10001);
}
