// Feeds random bytes to our own sound file readers as a file's first bytes; what a
// reader accepts must describe sound that lies where it says, which is then decoded
// and resampled.
#include "soundfiles/resampler.h"
#include "soundfiles/sample_decoder.h"
#include "soundfiles/sound_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace toolbox::soundfiles;
    const std::span<const unsigned char> bytes(data, size);
    SoundFileFacts facts;
    if (ReadSoundFileHeader(bytes, facts) != 0) return 0;
    const SampleFormat format{facts.format, facts.sampleSize, facts.channels};
    if (FrameBytes(format) != static_cast<std::size_t>(facts.bytesPerFrame) || facts.sampleRate == 0 ||
        facts.sampleRate > 65535 || facts.dataOffset < 0)
        std::abort(); // an accepted header must describe sound this decoder plays
    if (static_cast<std::uint64_t>(facts.dataOffset) >= size) return 0;
    std::vector<float> samples;
    DecodeSamples(format, bytes.subspan(static_cast<std::size_t>(facts.dataOffset)), samples);
    LinearResampler resampler;
    resampler.Configure(facts.sampleRate, facts.channels, 44100);
    std::vector<float> out;
    resampler.Process(samples, out);
    return 0;
}
