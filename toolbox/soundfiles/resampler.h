// Our own resampler for the builds without libswresample: interleaved floats of any
// channel count at a sound's rate become stereo frames at the output's rate, by linear
// interpolation between neighbouring frames. The play rate (a 16.16 multiplier, as the
// Sound Manager's rate) is folded into the source rate, so speed and pitch change
// together. Mono is copied to both sides at full level; of more channels the first two
// are played.
//
// It streams: each call continues where the last one stopped (the last input frame is
// kept to interpolate across the seam), so a sound cut into pieces comes out as it would
// in one piece.
#pragma once

#include <toolbox/types.h>

#include <span>
#include <vector>

namespace toolbox::soundfiles {

class LinearResampler {
  public:
    // Starts anew for a source of channels at sourceRate (Hz) played at outputRate (Hz).
    void Configure(UInt32 sourceRate, SInt16 channels, UInt32 outputRate);
    // The play rate as 16.16 (0x10000 normal speed); taken at once, mid-stream too.
    void SetMultiplier(UnsignedFixed multiplier);
    // Appends the stereo frames (left, right...) that the input's whole frames give to out.
    void Process(std::span<const float> interleaved, std::vector<float>& out);
    // Forgets the stream's position: the next input starts a new sound.
    void Reset();

  private:
    void UpdateStep();

    UInt32 sourceRate_ = 1;
    UInt32 outputRate_ = 1;
    SInt16 channels_ = 1;
    UnsignedFixed multiplier_ = 0x10000;
    double step_ = 1;      // input frames advanced for one output frame
    double position_ = 0;  // the next output frame's place, in input frames after previous_
    bool started_ = false; // previous_ holds a frame
    float previous_[2] = {0, 0};
};

} // namespace toolbox::soundfiles
