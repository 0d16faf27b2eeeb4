// Every frame ffmpeg decodes from a movie file, and how close a picture of the screen
// comes to the nearest of them: the player's checks of the example's movie, which plays
// on the real clock, so that which frame shows is not known.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../toolbox/quicktime/playback_fixtures.h"

namespace player_test {

class MovieFrames {
  public:
    // The frames of the movie at path, width by height each, as BGRA rows.
    MovieFrames(const std::string& path, int width, int height)
        : frameBytes_(std::size_t(width) * std::size_t(height) * 4) {
        const std::string out = folder_.Path("frames.bgra");
        if (movie_fixtures::Ffmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", out}))
            all_ = playback_fixtures::FileBytes(out);
    }
    std::size_t Count() const { return all_.size() / frameBytes_; }
    // The best PSNR (dB) of shown (BGRA rows) against every frame; 0 without frames.
    double Best(const std::vector<unsigned char>& shown) const {
        double best = 0;
        for (std::size_t at = 0; at + frameBytes_ <= all_.size(); at += frameBytes_) {
            const std::vector<unsigned char> frame(all_.begin() + long(at), all_.begin() + long(at + frameBytes_));
            best = std::max(best, playback_fixtures::Psnr(shown, frame));
        }
        return best;
    }

  private:
    movie_fixtures::Folder folder_;
    std::size_t frameBytes_;
    std::vector<unsigned char> all_;
};

} // namespace player_test
