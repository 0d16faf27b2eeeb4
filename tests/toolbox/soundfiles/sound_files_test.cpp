// Our own WAV, AIFF and AIFF-C readers, sample decoder and resampler, checked against
// the FFmpeg-backed movie importers and Sound Manager decoder on files sox and ffmpeg
// make at test time.
#include "../quicktime/movie_support.h"
#include "../quicktime/sound_fixtures.h"

#include "sound/sound_decoder.h"
#include "soundfiles/resampler.h"
#include "soundfiles/sample_decoder.h"
#include "soundfiles/sound_file_reader.h"

#include <toolbox/movies.h>
#include <toolbox/sound.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

using toolbox::soundfiles::SoundFileFacts;

constexpr std::size_t kHeaderBytes = 32768;

// Sound files beside the shared fixtures that only these readers need: WAV's mu-law and
// A-law, and AIFF-C's uncompressed 'NONE'.
class ExtraFixtures {
  public:
    static ExtraFixtures& Shared() {
        static ExtraFixtures fixtures;
        return fixtures;
    }
    ~ExtraFixtures() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::vector<unsigned char> FirstBytes(const std::string& name, std::size_t count = kHeaderBytes) const {
        std::ifstream file(root_ + "/" + name, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytes.empty()) << "fixture " << name << " could not be made (sox missing?)";
        if (bytes.size() > count) bytes.resize(count);
        return bytes;
    }

  private:
    ExtraFixtures() {
        char pattern[] = "/tmp/ostrel-soundfiles-XXXXXX";
        root_ = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        const std::string seconds = std::to_string(sound_fixtures::kSeconds);
        for (const auto& [name, options] : std::map<std::string, std::vector<std::string>>{
                 {"ulaw-stereo.wav", {"-r", "44100", "-c", "2", "-e", "u-law"}},
                 {"alaw-mono.wav", {"-r", "8000", "-c", "1", "-e", "a-law"}},
                 {"none-stereo.aifc", {"-r", "32000", "-c", "2", "-b", "16"}}}) {
            std::vector<std::string> command{"sox", "-n"};
            command.insert(command.end(), options.begin(), options.end());
            command.insert(command.end(), {root_ + "/" + name, "synth", seconds, "sine", "440"});
            sound_fixtures::Run(command);
        }
    }
    std::string root_;
};

std::vector<unsigned char> FixtureBytes(const std::string& name, std::size_t count = kHeaderBytes) {
    static const std::set<std::string> extra{"ulaw-stereo.wav", "alaw-mono.wav", "none-stereo.aifc"};
    return extra.contains(name) ? ExtraFixtures::Shared().FirstBytes(name, count)
                                : sound_fixtures::FirstBytes(name, count);
}

// Every file our readers take, with the FFmpeg-backed importers as the reference.
const char* const kReadable[] = {
    "pcm8-mono.aiff",   "pcm8-stereo.aiff", "pcm16-mono.aiff",  "pcm16-stereo.aiff", "pcm8-mono.wav",
    "pcm8-stereo.wav",  "pcm16-mono.wav",   "pcm16-stereo.wav", "ulaw-stereo.aifc",  "alaw-stereo.aifc",
    "sowt-stereo.aifc", "ulaw-stereo.wav",  "alaw-mono.wav",    "none-stereo.aifc",
};

TEST(SoundFileReader, HeadersGiveWhatTheImportersGive) {
    for (const char* name : kReadable) {
        SCOPED_TRACE(name);
        movie_support::GuardedBytes bytes(FixtureBytes(name));
        SoundFileFacts facts;
        ASSERT_EQ(toolbox::soundfiles::ReadSoundFileHeader(bytes.span(), facts), noErr);

        Movie movie = movie_support::MovieFromBytes(bytes.span());
        ASSERT_NE(movie, nullptr);
        Track track = GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType);
        ASSERT_NE(track, nullptr);
        Media media = GetTrackMedia(track);
        const SoundDescriptionV1 description = movie_support::SoundDescriptionOf(track);
        EXPECT_EQ(facts.format, description.dataFormat);
        EXPECT_EQ(facts.compressionID, description.compressionID);
        EXPECT_EQ(facts.channels, description.numChannels);
        EXPECT_EQ(facts.sampleSize, description.sampleSize);
        EXPECT_EQ(facts.sampleRate, description.sampleRate >> 16);
        EXPECT_EQ(facts.duration, GetMediaDuration(media));
        SInt64 dataOffset = -1;
        SInt32 size = -1;
        ASSERT_EQ(GetMediaSampleReference(media, 0, &dataOffset, &size, nullptr, nullptr, 1, nullptr), noErr);
        EXPECT_EQ(facts.dataOffset, dataOffset);
        EXPECT_EQ(facts.bytesPerFrame, size);
        // sox writes exactly the frames of its seconds.
        EXPECT_EQ(facts.dataBytes, facts.duration * facts.bytesPerFrame);
        EXPECT_EQ(facts.duration, SInt64{sound_fixtures::kSeconds} * facts.sampleRate);
        DisposeMovie(movie);
    }
}

// What the readers refuse, and with which code; nothing of a refused file is kept.
TEST(SoundFileReader, RefusesWhatItCannotPlayWithAClearCode) {
    struct Case {
        const char* fixture;
        std::size_t bytes;
        OSErr result;
    };
    const Case cases[] = {
        {"ima4-stereo.aifc", kHeaderBytes, siInvalidCompression},
        {"pcm24-stereo.wav", kHeaderBytes, siInvalidCompression},
        {"float32-mono.wav", kHeaderBytes, siInvalidCompression},
        {"ms-adpcm-mono.wav", kHeaderBytes, siInvalidCompression},
        {"pcm16-96k.wav", kHeaderBytes, siInvalidSampleRate},
        {"pcm16-96k.aiff", kHeaderBytes, siInvalidSampleRate},
        {"tagged.mp3", kHeaderBytes, badFileFormat},
        {"sound.mov", kHeaderBytes, badFileFormat},
        {"pcm16-mono.wav", 30, badFileFormat},  // the format chunk cut short
        {"pcm16-mono.wav", 40, badFileFormat},  // no data chunk header
        {"pcm16-mono.aiff", 60, badFileFormat}, // the SSND chunk's offset field missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.bytes));
        movie_support::GuardedBytes bytes(FixtureBytes(c.fixture, c.bytes));
        SoundFileFacts facts;
        facts.channels = 99;
        EXPECT_EQ(toolbox::soundfiles::ReadSoundFileHeader(bytes.span(), facts), c.result);
        EXPECT_EQ(facts.channels, 0);
        EXPECT_EQ(facts.format, 0u);
    }
}

// Where a chunk's header begins in a file's bytes (the first place its id occurs).
std::size_t ChunkAt(const std::vector<unsigned char>& bytes, const char* id) {
    const auto found = std::search(bytes.begin() + 12, bytes.end(), id, id + 4);
    EXPECT_NE(found, bytes.end()) << id;
    return static_cast<std::size_t>(found - bytes.begin());
}

// Hand-made headers for what sox never writes: an AIFF-C offset field past its chunk, a
// block size that disagrees with the format, a rate with its sign bit set.
TEST(SoundFileReader, RefusesInconsistentHeaders) {
    std::vector<unsigned char> aiff = FixtureBytes("pcm16-mono.aiff", 200);
    ASSERT_GE(aiff.size(), 200u);
    std::vector<unsigned char> wave = FixtureBytes("pcm16-mono.wav", 200);
    ASSERT_GE(wave.size(), 200u);
    SoundFileFacts facts;
    ASSERT_EQ(toolbox::soundfiles::ReadSoundFileHeader(aiff, facts), noErr);
    const std::size_t ssnd = ChunkAt(aiff, "SSND");

    std::vector<unsigned char> offsetPastChunk = aiff;
    WriteBigEndian32(offsetPastChunk.data() + ssnd + 8, 0x7FFFFFF0);
    EXPECT_EQ(toolbox::soundfiles::ReadSoundFileHeader(offsetPastChunk, facts), badFileFormat);

    std::vector<unsigned char> negativeRate = aiff;
    negativeRate[ChunkAt(aiff, "COMM") + 8 + 8] |= 0x80; // the rate's sign bit
    EXPECT_EQ(toolbox::soundfiles::ReadSoundFileHeader(negativeRate, facts), badFileFormat);

    const std::size_t format = ChunkAt(wave, "fmt ") + 8;
    std::vector<unsigned char> blockAlign = wave;
    blockAlign[format + 12] = 3; // block align of a 16-bit mono file is 2
    EXPECT_EQ(toolbox::soundfiles::ReadSoundFileHeader(blockAlign, facts), badFileFormat);

    std::vector<unsigned char> noChannels = wave;
    noChannels[format + 2] = 0;
    EXPECT_EQ(toolbox::soundfiles::ReadSoundFileHeader(noChannels, facts), badFileFormat);
}

// The samples of a fixture's first bytes of sound through FFmpeg's decoder at the
// output's own rate, where its resampler changes nothing: stereo floats.
std::vector<float> DecodedByFFmpeg(const SoundFileFacts& facts, std::span<const unsigned char> sound) {
    toolbox::sound::SoundDecoder decoder;
    toolbox::sound::SoundFormat format;
    format.format = facts.format;
    format.channels = static_cast<UInt32>(facts.channels);
    format.sampleRate = facts.sampleRate << 16;
    format.compressionID = facts.compressionID;
    format.packetSize = facts.compressionID == fixedCompression ? 8 : 0;
    format.sampleSize = facts.sampleSize;
    EXPECT_EQ(decoder.Configure(format, {}), noErr);
    toolbox::sound::FrameFifo fifo;
    decoder.Decode(sound, 0x10000, fifo);
    decoder.Drain(fifo);
    return std::vector<float>(fifo.Oldest(), fifo.Oldest() + fifo.Frames() * 2);
}

TEST(SampleDecoder, DecodesAsFFmpegDoes) {
    for (const char* name : {"pcm16-stereo.wav", "pcm16-mono.aiff", "pcm16-stereo.aiff", "sowt-stereo.aifc",
                             "ulaw-stereo.aifc", "alaw-stereo.aifc", "ulaw-stereo.wav"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = FixtureBytes(name);
        SoundFileFacts facts;
        ASSERT_EQ(toolbox::soundfiles::ReadSoundFileHeader(bytes, facts), noErr);
        ASSERT_EQ(facts.sampleRate, 44100u); // the output's rate: FFmpeg's resampler only copies
        const std::span<const unsigned char> sound(bytes.data() + facts.dataOffset, 16384);
        std::vector<float> ours;
        EXPECT_EQ(toolbox::soundfiles::DecodeSamples({facts.format, facts.sampleSize, facts.channels}, sound, ours),
                  sound.size());
        const std::vector<float> reference = DecodedByFFmpeg(facts, sound);
        const std::size_t frames = ours.size() / static_cast<std::size_t>(facts.channels);
        ASSERT_EQ(reference.size(), frames * 2);
        float worst = 0;
        for (std::size_t frame = 0; frame < frames; ++frame)
            for (std::size_t side = 0; side < 2; ++side) {
                const std::size_t channel = facts.channels == 1 ? 0 : side;
                worst = std::max(worst, std::abs(ours[frame * facts.channels + channel] - reference[frame * 2 + side]));
            }
        EXPECT_LT(worst, 1e-6f);
        // The tone is there: sox's sine peaks at its default level, 1/sqrt(2).
        EXPECT_NEAR(*std::max_element(ours.begin(), ours.end()), 0.707f, 0.01f);
    }
}

TEST(SampleDecoder, EightBitFormatsAndPartialFrames) {
    std::vector<float> out;
    const unsigned char bytes[] = {0x00, 0x80, 0xFF, 0x40, 0xC0};
    // Unsigned ('raw '): 0 is the most negative value; a stereo frame needs two bytes.
    EXPECT_EQ(toolbox::soundfiles::DecodeSamples({k8BitOffsetBinaryFormat, 8, 2}, bytes, out), 4u);
    EXPECT_EQ(out, (std::vector<float>{-1.0f, 0.0f, 127 / 128.0f, -0.5f}));
    out.clear();
    // Signed ('twos'): 0x80 is the most negative value.
    EXPECT_EQ(toolbox::soundfiles::DecodeSamples({k16BitBigEndianFormat, 8, 1}, bytes, out), 5u);
    EXPECT_EQ(out, (std::vector<float>{0.0f, -1.0f, -1 / 128.0f, 0.5f, -0.5f}));
    // G.711's fixed points: mu-law 0xFF and A-law 0xD5 are the smallest positive steps.
    EXPECT_EQ(toolbox::soundfiles::ExpandMuLaw(0xFF), 0);
    EXPECT_EQ(toolbox::soundfiles::ExpandMuLaw(0x80), 32124);
    EXPECT_EQ(toolbox::soundfiles::ExpandMuLaw(0x00), -32124);
    EXPECT_EQ(toolbox::soundfiles::ExpandALaw(0xD5), 8);
    EXPECT_EQ(toolbox::soundfiles::ExpandALaw(0xAA), 32256);
    EXPECT_EQ(toolbox::soundfiles::ExpandALaw(0x2A), -32256);
    // Formats it lacks decode nothing.
    out.clear();
    EXPECT_EQ(toolbox::soundfiles::DecodeSamples({kIMACompression, 16, 1}, bytes, out), 0u);
    EXPECT_TRUE(out.empty());
}

// A sine of frequency hertz at rate, frames long, in channels.
std::vector<float> Sine(double hertz, UInt32 rate, std::size_t frames, int channels) {
    std::vector<float> samples;
    for (std::size_t frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * hertz * frame / rate)));
    return samples;
}

TEST(LinearResampler, ChangesTheRateKeepingTheTone) {
    struct Case {
        UInt32 sourceRate;
        int channels;
        UnsignedFixed multiplier;
        double heardHertz; // 440 Hz played at the multiplier
    };
    for (const Case c : {Case{22050, 1, 0x10000, 440}, Case{8000, 2, 0x10000, 440}, Case{44100, 2, 0x20000, 880},
                         Case{32000, 1, 0x8000, 220}, Case{11025, 2, 0x18000, 660}}) {
        SCOPED_TRACE(std::to_string(c.sourceRate) + " " + std::to_string(c.multiplier));
        const std::size_t frames = c.sourceRate; // one second
        const std::vector<float> input = Sine(440, c.sourceRate, frames, c.channels);
        toolbox::soundfiles::LinearResampler resampler;
        resampler.Configure(c.sourceRate, static_cast<SInt16>(c.channels), 44100);
        resampler.SetMultiplier(c.multiplier);
        std::vector<float> out;
        resampler.Process(input, out);
        // One output frame for every step up to the last input frame.
        const double step = c.sourceRate * (c.multiplier / 65536.0) / 44100;
        EXPECT_NEAR(out.size() / 2.0, std::ceil((frames - 1) / step), 1);
        // Linear interpolation of a 0.8 sine sampled at 8000 Hz errs by about 0.8 × (π × 440 / 8000)² / 2.
        float worst = 0;
        for (std::size_t frame = 0; frame < out.size() / 2; ++frame) {
            const float expected = static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * c.heardHertz * frame / 44100));
            worst = std::max({worst, std::abs(out[frame * 2] - expected), std::abs(out[frame * 2 + 1] - expected)});
        }
        EXPECT_LT(worst, 0.015f);
    }
}

TEST(LinearResampler, PiecesComeOutAsTheWhole) {
    const std::vector<float> input = Sine(440, 22050, 5000, 2);
    for (const UnsignedFixed multiplier : {0x10000u, 0x18000u, 0x6000u}) {
        SCOPED_TRACE(multiplier);
        toolbox::soundfiles::LinearResampler whole, pieces;
        for (auto* resampler : {&whole, &pieces}) {
            resampler->Configure(22050, 2, 44100);
            resampler->SetMultiplier(multiplier);
        }
        std::vector<float> one, many;
        whole.Process(input, one);
        std::size_t at = 0;
        for (std::size_t length : {1u, 0u, 7u, 333u, 2u, 1000u}) {
            length = std::min(length, input.size() / 2 - at) * 2;
            pieces.Process(std::span(input).subspan(at, length), many);
            at += length;
        }
        pieces.Process(std::span(input).subspan(at), many);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t index = 0; index < one.size(); ++index) ASSERT_NEAR(many[index], one[index], 1e-6f) << index;
        // Reset starts a new sound: the first output frame is the first input frame.
        pieces.Reset();
        std::vector<float> again;
        pieces.Process(input, again);
        EXPECT_EQ(again, one);
    }
}

} // namespace
