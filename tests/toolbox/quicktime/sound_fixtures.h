// Sound files made at test time by sox, lame and ffmpeg, once per test process, in a
// temporary folder removed at exit. The tools run from argument vectors (no shell).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../../support/spawned_program.h"

namespace sound_fixtures {

// Every fixture lasts this long; long enough that its first 32768 bytes plus the 10240
// spare bytes of a header buffer never hold the whole stream.
inline constexpr int kSeconds = 3;

// Runs a program with its arguments and waits; true when it exits with 0.
inline bool Run(const std::vector<std::string>& arguments) {
    const pid_t child = spawned_program::SpawnQuiet(arguments);
    if (child <= 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The folder of fixtures, made on first use.
class Folder {
  public:
    static Folder& Shared() {
        static Folder folder;
        return folder;
    }

    // Path of a fixture by name; empty when its tool failed.
    std::string Path(const std::string& name) {
        auto found = paths_.find(name);
        return found == paths_.end() ? std::string() : found->second;
    }

    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

  private:
    Folder() {
        char pattern[] = "/tmp/ostrel-sound-XXXXXX";
        root_ = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        const std::string seconds = std::to_string(kSeconds);
        // PCM through sox: AIFF and WAV, 8 and 16 bits, mono and stereo.
        for (const char* type : {"aiff", "wav"})
            for (int bits : {8, 16})
                for (int channels : {1, 2}) {
                    const std::string name =
                        "pcm" + std::to_string(bits) + (channels == 1 ? "-mono." : "-stereo.") + type;
                    const std::string rate = bits == 8 ? "22050" : "44100";
                    Make(name, {"sox", "-n", "-r", rate, "-c", std::to_string(channels), "-b",
                                std::to_string(bits), Out(name), "synth", seconds, "sine", "440"});
                }
        // WAV's other encodings through sox: 24- and 32-bit integers, floats, IMA and MS
        // ADPCM; and a rate no 16.16 rate holds.
        for (const auto& [name, encoding] : std::map<std::string, std::vector<std::string>>{
                 {"pcm24-stereo.wav", {"-c", "2", "-b", "24"}},
                 {"pcm32-mono.wav", {"-c", "1", "-b", "32", "-e", "signed-integer"}},
                 {"float32-mono.wav", {"-c", "1", "-b", "32", "-e", "floating-point"}},
                 {"float64-stereo.wav", {"-c", "2", "-b", "64", "-e", "floating-point"}},
                 {"ima-adpcm-stereo.wav", {"-c", "2", "-e", "ima-adpcm"}},
                 {"ms-adpcm-mono.wav", {"-c", "1", "-e", "ms-adpcm"}}}) {
            std::vector<std::string> command{"sox", "-n", "-r", "44100"};
            command.insert(command.end(), encoding.begin(), encoding.end());
            command.insert(command.end(), {Out(name), "synth", seconds, "sine", "440"});
            Make(name, command);
        }
        for (const char* type : {"aiff", "wav"}) {
            const std::string name = std::string("pcm16-96k.") + type;
            Make(name,
                 {"sox", "-n", "-r", "96000", "-c", "1", "-b", "16", Out(name), "synth", "1", "sine", "440"});
        }
        // Compressed AIFF-C through ffmpeg, from the 16-bit stereo WAV.
        const std::string source = Path("pcm16-stereo.wav");
        for (const auto& [name, codec] :
             std::map<std::string, std::string>{{"ima4-stereo.aifc", "adpcm_ima_qt"},
                                                {"ulaw-stereo.aifc", "pcm_mulaw"},
                                                {"alaw-stereo.aifc", "pcm_alaw"},
                                                {"sowt-stereo.aifc", "pcm_s16le"}})
            Make(name, {"ffmpeg", "-nostdin", "-y", "-i", source, "-c:a", codec, "-f", "aiff", Out(name)});
        Make("ima4-mono.aifc", {"ffmpeg", "-nostdin", "-y", "-i", source, "-ac", "1", "-c:a", "adpcm_ima_qt",
                                "-f", "aiff", Out("ima4-mono.aifc")});
        // MP3 through lame: with an ID3v2 tag and its Info frame, and bare without either.
        Make("tagged.mp3",
             {"lame", "--quiet", "-b", "128", "--tt", "Fixture", "--add-id3v2", source, Out("tagged.mp3")});
        Make("bare.mp3", {"lame", "--quiet", "-b", "128", "-t", source, Out("bare.mp3")});
        // A QuickTime movie with its movie atom first and one 16-bit big-endian sound track.
        Make("sound.mov", {"ffmpeg", "-nostdin", "-y", "-i", source, "-c:a", "pcm_s16be", "-movflags",
                           "faststart", "-f", "mov", Out("sound.mov")});
    }

    std::string Out(const std::string& name) const { return root_ + "/" + name; }

    void Make(const std::string& name, const std::vector<std::string>& command) {
        if (Run(command)) paths_[name] = Out(name);
    }

    std::string root_;
    std::map<std::string, std::string> paths_;
};

// The first count bytes of a fixture (all of it when shorter); a test failure when it is missing.
inline std::vector<unsigned char> FirstBytes(const std::string& name, std::size_t count = SIZE_MAX) {
    const std::string path = Folder::Shared().Path(name);
    EXPECT_FALSE(path.empty()) << "fixture " << name << " could not be made (sox, lame or ffmpeg missing?)";
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() > count) bytes.resize(count);
    return bytes;
}

// The whole size of a fixture in bytes.
inline std::size_t FileSize(const std::string& name) {
    std::error_code error;
    const auto size = std::filesystem::file_size(Folder::Shared().Path(name), error);
    return error ? 0 : static_cast<std::size_t>(size);
}

} // namespace sound_fixtures
