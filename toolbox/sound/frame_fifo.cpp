// Sound Manager: the stereo frames a channel has decoded and the mixer has yet to add up.
#include "sound/sound_decoder.h"

#include <algorithm>

namespace toolbox::sound {

float* FrameFifo::Append(std::size_t frames) {
    if (read_ > 0 && read_ >= samples_.size() / 2) { // compact before growing
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(read_));
        read_ = 0;
    }
    const std::size_t old = samples_.size();
    samples_.resize(old + frames * 2);
    return samples_.data() + old;
}

void FrameFifo::Consume(std::size_t frames) {
    read_ = std::min(samples_.size(), read_ + frames * 2);
    if (read_ == samples_.size()) Clear();
}

void FrameFifo::Clear() {
    samples_.clear();
    read_ = 0;
}

} // namespace toolbox::sound
