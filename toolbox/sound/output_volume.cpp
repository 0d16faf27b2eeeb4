// The default output volume, held as one atomic word (see output_volume.h).
#include <toolbox/output_volume.h>

#include <atomic>

namespace {

std::atomic<SInt32> outputVolume{0x01000100};

} // namespace

OSErr GetDefaultOutputVolume(SInt32* level) {
    if (level == nullptr) return paramErr;
    *level = outputVolume.load();
    return noErr;
}

OSErr SetDefaultOutputVolume(SInt32 level) {
    outputVolume.store(level);
    return noErr;
}

namespace toolbox::sound {

double OutputChannelGain(int channel) {
    const auto word = static_cast<UInt32>(outputVolume.load());
    const auto level = static_cast<SInt16>(channel == 0 ? word >> 16 : word & 0xFFFF);
    return level < 0 ? 0.0 : level / 256.0;
}

} // namespace toolbox::sound
