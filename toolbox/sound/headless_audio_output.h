// Sound Manager: the headless output (see sound_output.h and headless_audio_output.cpp).
#pragma once

#include "sound/sound_mixer.h"

#include <thread>

namespace toolbox::sound {

class HeadlessOutput final : public OutputDevice {
  public:
    explicit HeadlessOutput(Mixer& mixer);
    ~HeadlessOutput() override;
    HeadlessOutput* AsHeadless() override { return this; }

    // Returns once every frame due by the clock's present time has been consumed.
    void Sync();

  private:
    // Frames that would have played since the device opened.
    UInt64 FramesDue() const;
    void Loop();

    Mixer& mixer_;
    const UInt64 start_; // the clock's microseconds when the device opened
    std::mutex mutex_;   // guards everything below
    std::condition_variable changed_;
    UInt64 consumed_ = 0; // frames taken from the mixer
    bool stopping_ = false;
    bool nudged_ = false; // someone waits in Sync: look at the clock now
    std::thread thread_;
};

// What headless outputs consumed, kept from StartHeadlessSoundCapture until it is taken;
// it outlives the devices, which close with their last channel.
class HeadlessCapture {
  public:
    static void Start();
    static std::vector<SInt16> Take();
    // Keeps samples when capturing.
    static void Keep(const SInt16* samples, std::size_t count);
};

} // namespace toolbox::sound
