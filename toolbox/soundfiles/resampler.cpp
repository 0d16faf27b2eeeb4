// Linear-interpolation resampling to stereo (see resampler.h).
#include "soundfiles/resampler.h"

#include <algorithm>

namespace toolbox::soundfiles {

void LinearResampler::Configure(UInt32 sourceRate, SInt16 channels, UInt32 outputRate) {
    sourceRate_ = std::max<UInt32>(sourceRate, 1);
    outputRate_ = std::max<UInt32>(outputRate, 1);
    channels_ = std::max<SInt16>(channels, 1);
    UpdateStep();
    Reset();
}

void LinearResampler::SetMultiplier(UnsignedFixed multiplier) {
    multiplier_ = std::max<UnsignedFixed>(multiplier, 1);
    UpdateStep();
}

void LinearResampler::UpdateStep() {
    step_ = static_cast<double>(sourceRate_) * (multiplier_ / 65536.0) / outputRate_;
}

void LinearResampler::Reset() {
    position_ = 0;
    started_ = false;
    previous_[0] = previous_[1] = 0;
}

void LinearResampler::Process(std::span<const float> interleaved, std::vector<float>& out) {
    const std::size_t channels = static_cast<std::size_t>(channels_);
    std::size_t frames = interleaved.size() / channels;
    const float* input = interleaved.data();
    // Frame k of the stream seen here: k 0 is previous_, k 1 to frames the input's.
    auto side = [&](std::size_t k, int right) -> float {
        if (k == 0) return previous_[right];
        const float* frame = input + (k - 1) * channels;
        return channels == 1 ? frame[0] : frame[right];
    };
    if (!started_ && frames > 0) { // the first frame becomes the one before the rest
        previous_[0] = input[0];
        previous_[1] = channels == 1 ? input[0] : input[1];
        input += channels;
        --frames;
        started_ = true;
    }
    if (!started_) return;
    // An output frame waits until the frame after its place has come.
    while (position_ < static_cast<double>(frames)) {
        const auto index = static_cast<std::size_t>(position_);
        const float fraction = static_cast<float>(position_ - static_cast<double>(index));
        for (int right = 0; right < 2; ++right) {
            const float from = side(index, right);
            out.push_back(from + (side(index + 1, right) - from) * fraction);
        }
        position_ += step_;
    }
    if (frames > 0) {
        position_ -= static_cast<double>(frames);
        previous_[0] = side(frames, 0);
        previous_[1] = side(frames, 1);
    }
}

} // namespace toolbox::soundfiles
