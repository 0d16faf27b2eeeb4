// Sound Manager: the SDL2 audio device. SDL's thread asks for samples through a
// callback; the mixer answers from it. The audio subsystem is started with the device
// and stopped with it, so the driver named in SDL_AUDIODRIVER is read at each opening.
#include "sound/sound_mixer.h"

#include <SDL.h>

namespace toolbox::sound {

namespace {

// Frames SDL asks for at a time (about 23 ms).
constexpr Uint16 kDeviceFrames = 1024;

class SdlOutput final : public OutputDevice {
  public:
    explicit SdlOutput(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlOutput() override {
        SDL_CloseAudioDevice(device_); // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void Callback(void* mixer, Uint8* stream, int length) {
        static_cast<Mixer*>(mixer)->Render(reinterpret_cast<SInt16*>(stream),
                                           static_cast<std::size_t>(length) / (kSoundOutputChannels * 2));
    }

  private:
    SDL_AudioDeviceID device_;
};

} // namespace

std::unique_ptr<OutputDevice> OpenSdlOutput(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec wanted{};
    wanted.freq = kSoundOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kSoundOutputChannels;
    wanted.samples = kDeviceFrames;
    wanted.callback = &SdlOutput::Callback;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto output = std::make_unique<SdlOutput>(device);
    SDL_PauseAudioDevice(device, 0);
    return output;
}

} // namespace toolbox::sound
