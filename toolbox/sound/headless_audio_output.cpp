// Sound Manager: the headless output. A thread of its own consumes frames from the
// mixer as fast as the toolbox clock says they would have played since the device
// opened; with a ManualClock installed nothing plays until the test moves the clock.
#include "sound/headless_audio_output.h"

#include <toolbox/clock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace toolbox::sound {

namespace {

// Frames handed out per call into the mixer, like one period of a device.
constexpr std::size_t kPeriodFrames = 1024;
// How often the thread looks at the clock when nobody nudges it.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

} // namespace

HeadlessOutput::HeadlessOutput(Mixer& mixer) : mixer_(mixer), start_(MicrosecondsNow()) {
    thread_ = std::thread([this] { Loop(); });
}

HeadlessOutput::~HeadlessOutput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

UInt64 HeadlessOutput::FramesDue() const {
    const UInt64 now = MicrosecondsNow();
    if (now < start_) return 0; // another clock was installed since the device opened
    const UInt64 elapsed = now - start_;
    return elapsed / 1000000 * kSoundOutputRate + elapsed % 1000000 * kSoundOutputRate / 1000000;
}

void HeadlessOutput::Loop() {
    std::vector<SInt16> period(kPeriodFrames * kSoundOutputChannels);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const UInt64 due = FramesDue();
        while (consumed_ < due && !stopping_) {
            const auto frames = static_cast<std::size_t>(std::min<UInt64>(due - consumed_, kPeriodFrames));
            lock.unlock();
            mixer_.Render(period.data(), frames);
            HeadlessCapture::Keep(period.data(), frames * kSoundOutputChannels);
            lock.lock();
            consumed_ += frames;
        }
        changed_.notify_all();
        changed_.wait_for(lock, kPollInterval, [this] { return stopping_ || nudged_; });
        nudged_ = false;
    }
}

namespace {

// The file OSTREL_SOUND_CAPTURE names, opened by the first headless device and kept
// open to the process's end; null when unset or when it cannot be made.
std::FILE* CaptureFile() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("OSTREL_SOUND_CAPTURE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "wb") : nullptr;
    }();
    return file;
}

std::mutex gCaptureMutex;
bool gCapturing = false;       // guarded by gCaptureMutex
std::vector<SInt16> gCaptured; // guarded by gCaptureMutex

} // namespace

void HeadlessCapture::Start() {
    std::lock_guard lock(gCaptureMutex);
    gCaptured.clear();
    gCapturing = true;
}

std::vector<SInt16> HeadlessCapture::Take() {
    std::lock_guard lock(gCaptureMutex);
    gCapturing = false;
    return std::move(gCaptured);
}

void HeadlessCapture::Keep(const SInt16* samples, std::size_t count) {
    std::lock_guard lock(gCaptureMutex);
    if (gCapturing) gCaptured.insert(gCaptured.end(), samples, samples + count);
    if (std::FILE* file = CaptureFile(); file != nullptr) {
        for (std::size_t index = 0; index < count; ++index) {
            const auto sample = static_cast<UInt16>(samples[index]);
            const unsigned char bytes[2] = {static_cast<unsigned char>(sample),
                                            static_cast<unsigned char>(sample >> 8)};
            std::fwrite(bytes, 1, 2, file);
        }
        std::fflush(file);
    }
}

void HeadlessOutput::Sync() {
    const UInt64 due = FramesDue();
    std::unique_lock lock(mutex_);
    nudged_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this, due] { return stopping_ || consumed_ >= due; });
}

std::unique_ptr<OutputDevice> OpenHeadlessOutput(Mixer& mixer) {
    return std::make_unique<HeadlessOutput>(mixer);
}

} // namespace toolbox::sound
