// Sound Manager, Windows form of the system device: waveOut. A thread of its own keeps
// kBuffers periods queued on the device, refilling each from the mixer as the device
// hands it back (the device signals an event for every finished buffer). When no device
// opens (a machine without audio), the caller gets null, as with SDL.
#include "sound/sound_mixer.h"

#include <windows.h>

// after windows.h, whose types it uses
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace toolbox::sound {

namespace {

constexpr std::size_t kPeriodFrames = 1024; // about 23 ms
constexpr std::size_t kBuffers = 4;

class WaveOutOutput final : public OutputDevice {
  public:
    WaveOutOutput(Mixer& mixer, HWAVEOUT device, HANDLE done) : mixer_(mixer), device_(device), done_(done) {
        for (std::size_t index = 0; index < kBuffers; ++index) {
            samples_[index].resize(kPeriodFrames * kSoundOutputChannels);
            WAVEHDR& header = headers_[index];
            header = WAVEHDR{};
            header.lpData = reinterpret_cast<LPSTR>(samples_[index].data());
            header.dwBufferLength = static_cast<DWORD>(samples_[index].size() * sizeof(SInt16));
            waveOutPrepareHeader(device_, &header, sizeof header);
            header.dwFlags |= WHDR_DONE; // free to fill
        }
        thread_ = std::thread([this] { Loop(); });
    }

    ~WaveOutOutput() override {
        stopping_.store(true);
        SetEvent(done_);
        thread_.join();
        waveOutReset(device_); // hands every queued buffer back
        for (WAVEHDR& header : headers_)
            waveOutUnprepareHeader(device_, &header, sizeof header);
        waveOutClose(device_);
        CloseHandle(done_);
    }

  private:
    void Loop() {
        while (!stopping_.load()) {
            for (std::size_t index = 0; index < kBuffers && !stopping_.load(); ++index) {
                WAVEHDR& header = headers_[index];
                if ((header.dwFlags & WHDR_DONE) == 0) continue;
                mixer_.Render(samples_[index].data(), kPeriodFrames);
                header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
                waveOutWrite(device_, &header, sizeof header);
            }
            WaitForSingleObject(done_, 50);
        }
    }

    Mixer& mixer_;
    HWAVEOUT device_;
    HANDLE done_; // signalled by the device for each finished buffer, and to stop
    std::array<std::vector<SInt16>, kBuffers> samples_;
    std::array<WAVEHDR, kBuffers> headers_{};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<OutputDevice> OpenWaveOutOutput(Mixer& mixer) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kSoundOutputChannels;
    format.nSamplesPerSec = kSoundOutputRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (done == nullptr) return nullptr;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        CloseHandle(done);
        return nullptr;
    }
    return std::make_unique<WaveOutOutput>(mixer, device, done);
}

} // namespace toolbox::sound
