// The default output volume: the process's master gain over everything our sound output
// plays.
//
// One 32-bit word: the left channel in the high 16 bits, the right channel in the low 16
// bits, each 8.8 fixed point (0x0100 is unity, the level a sound was recorded at). It is
// 0x01000100 at start. Only this process's output is scaled: the system mixer is never
// touched, and the volume read back is exactly the volume set. Safe from any thread.
#pragma once

#include <toolbox/types.h>

// The default output volume.
TOOLBOX_API OSErr GetDefaultOutputVolume(SInt32* level);
// Sets the default output volume (any word is kept as it is).
TOOLBOX_API OSErr SetDefaultOutputVolume(SInt32 level);

namespace toolbox::sound {

// The gain the output applies to a channel (0 left, 1 right): the channel's level / 256,
// a level below 0 counting as 0. So 0x0100 gives 1.0 and 0x0080 gives 0.5.
TOOLBOX_API double OutputChannelGain(int channel);

} // namespace toolbox::sound
