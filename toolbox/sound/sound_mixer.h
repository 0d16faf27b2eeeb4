// Sound Manager: the mixer that every channel plays into, and the device it feeds.
//
// The device (SDL2 audio or the headless output) asks the mixer for frames from its own
// thread. Each voice decodes a lookahead beyond what is asked, so its completions come
// before the device needs the next buffer. When a voice cannot supply what is asked only
// because its completion routine has not answered yet, the mixer waits for it (a bounded
// wait): a buffer scheduled from a completion then joins without a gap even when the
// device runs faster than real time, as the disk driver does. A completion routine that
// does not answer within the bound leaves a gap instead of stalling the device.
//
// Locks: deviceMutex_ (making and disposing channels, opening and closing the device)
// is taken before mutex_ (voices, mixing, completions). Completion routines run with
// neither held, so they may call SndDoImmediate.
#pragma once

#include "sound/sound_voice.h"

#include <toolbox/sound_output.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace toolbox::sound {

class HeadlessOutput;

// An open audio device; closing it (the destructor) stops its calls into the mixer.
class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // The headless output, or null for another kind.
    virtual HeadlessOutput* AsHeadless() { return nullptr; }
};

class Mixer {
  public:
    static Mixer& Shared();

    // ---- Channels ----
    // Makes the voice of record, opening the device for the first one; ownsRecord: the
    // record was made for it and is deleted when it is disposed.
    OSErr NewChannel(SndChannelPtr record, SndCallBackUPP callBack, bool ownsRecord);
    // Disposes the voice of record, closing the device after the last one.
    OSErr DisposeChannel(SndChannelPtr record, bool quietNow);
    // Runs work(voice) on the live voice of record under the lock; badChannel without one.
    template <class Work> OSErr WithVoice(SndChannelPtr record, Work&& work) {
        std::lock_guard lock(mutex_);
        Voice* voice = Find(record);
        if (voice == nullptr) return badChannel;
        const OSErr result = work(*voice);
        changed_.notify_all(); // a new buffer may end the device's wait
        return result;
    }

    // ---- Device ----
    // Fills out with frames of interleaved stereo: every voice mixed and scaled by the
    // default output volume. Called by the device's thread.
    void Render(SInt16* out, std::size_t frames);
    void SetKind(SoundOutputKind kind) { kind_ = kind; }
    SoundOutputKind Kind() const { return kind_; }
    bool DeviceOpen();
    // Runs work on the headless output under the device lock; false without one.
    template <class Work> bool WithHeadless(Work&& work) {
        std::lock_guard lock(deviceMutex_);
        HeadlessOutput* headless = device_ != nullptr ? device_->AsHeadless() : nullptr;
        if (headless == nullptr) return false;
        work(*headless);
        return true;
    }

    std::atomic<SInt32> defaultOutputVolume{0x01000100}; // left high, right low, 8.8 each

  private:
    Mixer();
    Voice* Find(SndChannelPtr record);
    // The routine every completion runs through on the interrupt executor.
    static void CompletionRoutine(std::intptr_t id, std::intptr_t param2, std::intptr_t packed);
    // Whether some voice waits for a completion routine to fill frames.
    bool SomeVoiceAwaits(std::size_t frames) const;

    std::mutex deviceMutex_;
    std::unique_ptr<OutputDevice> device_; // open while a channel exists
    std::atomic<SoundOutputKind> kind_;

    std::mutex mutex_;
    std::condition_variable changed_; // a completion ended, a buffer came, frames were mixed
    std::vector<std::unique_ptr<Voice>> voices_;
    std::intptr_t lastID_ = 0; // ids are never reused
    std::vector<float> mix_;   // the render's sum before it becomes samples
};

// Opens the device of a kind; null when it cannot open.
std::unique_ptr<OutputDevice> OpenSdlOutput(Mixer& mixer);
// Windows: the system device through waveOut (win32/waveout_audio_output.cpp).
std::unique_ptr<OutputDevice> OpenWaveOutOutput(Mixer& mixer);
std::unique_ptr<OutputDevice> OpenHeadlessOutput(Mixer& mixer);

} // namespace toolbox::sound
