// Sound Manager: the mixer, its channels' completions and the device's life.
#include "sound/sound_mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace toolbox::sound {

namespace {

// Frames each voice decodes beyond what the device asks for (about 46 ms).
constexpr std::size_t kLookaheadFrames = 2048;
// Longest the device waits for a completion routine before it plays on without it. A
// routine answers in microseconds unless its thread is starved or held; the device could
// not play on without the buffer anyway, so the bound only keeps a stuck routine from
// stopping the device for good.
constexpr auto kCompletionWait = std::chrono::seconds(1);
// Longest SndDisposeChannel without quietNow waits for a channel's samples to play.
constexpr auto kDisposeWaitLimit = std::chrono::seconds(10);

// The kind named by OSTREL_SOUND_OUTPUT; sdl (the system's device) when unset or unknown,
// such as "waveout" on Windows.
SoundOutputKind KindFromEnvironment() {
    const char* named = std::getenv("OSTREL_SOUND_OUTPUT");
    if (named == nullptr) return SoundOutputKind::sdl;
    if (std::strcmp(named, "headless") == 0) return SoundOutputKind::headless;
    if (std::strcmp(named, "none") == 0) return SoundOutputKind::none;
    return SoundOutputKind::sdl;
}

// The gain of a signed 8.8 half of the default output volume; negative is silent.
float MasterGain(SInt32 half) {
    return static_cast<float>(std::max<SInt16>(static_cast<SInt16>(half), 0)) / 256.0f;
}

// A mixed value (-1 to 1 at full scale) as a 16-bit sample; louder values saturate.
SInt16 ToSample(float value) {
    const long scaled = std::lrint(static_cast<double>(value) * 32768.0);
    return static_cast<SInt16>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
}

std::unique_ptr<OutputDevice> OpenDevice(SoundOutputKind kind, Mixer& mixer) {
    switch (kind) {
    case SoundOutputKind::sdl: // the system's device: waveOut on Windows
#if defined(_WIN32)
        return OpenWaveOutOutput(mixer);
#else
        return OpenSdlOutput(mixer);
#endif
    case SoundOutputKind::headless:
        return OpenHeadlessOutput(mixer);
    case SoundOutputKind::none:
        break;
    }
    return nullptr;
}

} // namespace

Mixer::Mixer() : kind_(KindFromEnvironment()) {}

Mixer& Mixer::Shared() {
    // Never destroyed: devices and completion routines may still reach it during exit.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

Voice* Mixer::Find(SndChannelPtr record) {
    if (record == nullptr || record->channelID == 0) return nullptr;
    for (const auto& voice : voices_)
        if (voice->ID() == record->channelID && voice->Record() == record) return voice.get();
    return nullptr;
}

// ---- Channels ----

OSErr Mixer::NewChannel(SndChannelPtr record, SndCallBackUPP callBack, bool ownsRecord) {
    if (AtInterruptLevel()) return channelBusy;
    std::lock_guard device(deviceMutex_);
    if (device_ == nullptr) device_ = OpenDevice(kind_, *this);
    if (device_ == nullptr) return notEnoughHardwareErr;
    std::lock_guard lock(mutex_);
    const std::size_t capacity = record->qLength > 0 ? static_cast<std::size_t>(record->qLength) : stdQLength;
    voices_.push_back(std::make_unique<Voice>(record, ++lastID_, capacity, &Mixer::CompletionRoutine));
    voices_.back()->ownsRecord = ownsRecord;
    record->channelID = lastID_;
    record->callBack = callBack;
    return noErr;
}

OSErr Mixer::DisposeChannel(SndChannelPtr record, bool quietNow) {
    if (AtInterruptLevel()) return channelBusy;
    std::lock_guard device(deviceMutex_);
    std::unique_ptr<Voice> gone;
    std::unique_ptr<SndChannel> ownedRecord;
    bool last = false;
    {
        std::unique_lock lock(mutex_);
        Voice* voice = Find(record);
        if (voice == nullptr) return badChannel;
        if (!quietNow)
            changed_.wait_for(lock, kDisposeWaitLimit,
                              [voice] { return !voice->Busy() || voice->Rate() == 0; });
        voice->disposing = true;
        changed_.wait(lock, [voice] { return voice->CompletionsRunning() == 0; });
        const auto found = std::find_if(voices_.begin(), voices_.end(),
                                        [voice](const auto& each) { return each.get() == voice; });
        gone = std::move(*found);
        voices_.erase(found);
        record->channelID = 0;
        if (gone->ownsRecord) ownedRecord.reset(record);
        last = voices_.empty();
        changed_.notify_all();
    }
    gone.reset(); // the decoder is freed outside the lock
    if (last) device_.reset();
    return noErr;
}

void Mixer::CompletionRoutine(std::intptr_t id, std::intptr_t param2, std::intptr_t packed) {
    Mixer& mixer = Shared();
    SndChannelPtr record = nullptr;
    {
        std::lock_guard lock(mixer.mutex_);
        for (const auto& voice : mixer.voices_)
            if (voice->ID() == id && voice->BeginCompletion(Voice::EpochOf(packed))) record = voice->Record();
        if (record == nullptr) return; // disposed, flushed or quieted since it was posted
    }
    // The record outlives the routine: disposing waits for it.
    if (record->callBack != nullptr) {
        SndCommand command{callBackCmd, Voice::Param1Of(packed), param2};
        record->callBack(record, &command);
    }
    std::lock_guard lock(mixer.mutex_);
    for (const auto& voice : mixer.voices_)
        if (voice->ID() == id) voice->EndCompletion();
    mixer.changed_.notify_all();
}

// ---- Device ----

bool Mixer::DeviceOpen() {
    std::lock_guard device(deviceMutex_);
    return device_ != nullptr;
}

bool Mixer::SomeVoiceAwaits(std::size_t frames) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [frames](const auto& voice) { return voice->AwaitingCompletion(frames); });
}

void Mixer::Render(SInt16* out, std::size_t frames) {
    std::unique_lock lock(mutex_);
    const std::size_t target = frames + kLookaheadFrames;
    for (const auto& voice : voices_)
        voice->Fill(target);
    const auto deadline = std::chrono::steady_clock::now() + kCompletionWait;
    while (SomeVoiceAwaits(frames)) {
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) break;
        for (const auto& voice : voices_)
            voice->Fill(target);
    }
    mix_.assign(frames * 2, 0.0f);
    for (const auto& voice : voices_)
        voice->MixInto(mix_.data(), frames);
    const SInt32 level = defaultOutputVolume.load();
    const float left = MasterGain(level >> 16), right = MasterGain(level);
    for (std::size_t index = 0; index < frames; ++index) {
        out[2 * index] = ToSample(mix_[2 * index] * left);
        out[2 * index + 1] = ToSample(mix_[2 * index + 1] * right);
    }
    changed_.notify_all(); // channels may have run dry: a waiting dispose looks again
}

} // namespace toolbox::sound
