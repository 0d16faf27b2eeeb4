// The x86_64 build of the Windows DLLs under wine64: a Windows program loads them from its
// folder and drives them through the addresses GetProcAddress answers. Run under xvfb-run.
#include "process_runner.h"
#include "wine_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace launcher::testing {
namespace {

const std::filesystem::path kTestBuild = WINDOWS_TEST_BUILD;

[[maybe_unused]] const auto* const kSession = ::testing::AddGlobalTestEnvironment(
    new WineSession(WINDOWS_WINE_PREFIX, WINDOWS_WINE, WINDOWS_WINESERVER, "windows_wine_test"));

// Runs a program of the test build under wine; the run with its output's lines ended by
// LF (the console's text mode ends them with CR LF).
ProgramRun RunUnderWine(std::vector<std::string> arguments, std::vector<std::string> extraEnvironment = {}) {
    arguments.insert(arguments.begin(), WINDOWS_WINE);
    std::vector<std::string> environment =
        WineEnvironment(WINDOWS_WINE_PREFIX, WINDOWS_WINE, WINDOWS_WINESERVER);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    ProgramRun run = RunProgram(arguments, environment);
    std::erase(run.output, '\r');
    return run;
}

// Runs a program of the test build without arguments: it must end with 0 having printed
// lines.
void ExpectRunPrints(const char* program, const std::string& lines) {
    const ProgramRun run = RunUnderWine({WindowsPath(kTestBuild / program)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(lines), std::string::npos) << run.output;
}

TEST(WindowsDllsUnderWine, PlatcoreRunsTheEnginesCalls) {
    ExpectRunPrints("platcore_host.exe", "the engine's 26 imports resolve\n"
                                         "block zeroed, text copied, length 8\n"
                                         "time 200/1000 s reads 120/600 s\n"
                                         "timer ran 200 ms and finished\n"
                                         "platcore ok\n");
}

// libqel.dll runs a compiled main module: KERNEL.qel from beside the DLL, the module from
// its bundle beside the program, compiled methods answering to the host's natives, a
// plug-in DLL (WinPlug.dll, its module a resource) whose native answers through its own
// compiled method, and a raise from the host's native unwinding through the DLL boundary
// to end the run.
TEST(WindowsDllsUnderWine, LibqelRunsACompiledModule) {
    ExpectRunPrints("qel_host.exe", "answer 5050\n"
                                    "answer 4004\n"
                                    "answer 43\n"
                                    "raising 77\n"
                                    "run ended with 77\n");
}

// A WAV file of a 440 Hz tone: 16-bit mono at 22050 Hz, half a second, at half scale.
constexpr int kToneRate = 22050, kToneFrames = kToneRate / 2;
constexpr double kToneHertz = 440;

void WriteToneWav(const std::filesystem::path& path) {
    std::string bytes;
    const auto u16 = [&](uint32_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8 & 0xFF);
    };
    const auto u32 = [&](uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    };
    bytes += "RIFF";
    u32(36 + kToneFrames * 2);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(kToneRate);
    u32(kToneRate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(kToneFrames * 2);
    for (int frame = 0; frame < kToneFrames; ++frame)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(16384 * std::sin(2 * M_PI * kToneHertz * frame / kToneRate))));
    std::ofstream(path, std::ios::binary) << bytes;
}

// The frames of a capture (stereo 16-bit little-endian) whose left sample is not silent,
// and how often per second the left side changes sign among them.
struct Heard {
    std::size_t soundingFrames = 0;
    double signChangesPerSecond = 0;
};

Heard Listen(const std::filesystem::path& capture) {
    std::ifstream file(capture, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Heard heard;
    std::size_t changes = 0;
    int previous = 0;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        const int left =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        if (std::abs(left) < 64) continue;
        ++heard.soundingFrames;
        if ((left > 0) != (previous > 0) && previous != 0) ++changes;
        previous = left;
    }
    if (heard.soundingFrames > 0) heard.signChangesPerSecond = changes * 44100.0 / heard.soundingFrames;
    return heard;
}

// Sonarium.dll under wine: every export found by name and by its ordinal at one address,
// and rates set as 16.16 (1.5, and negative ones) read back unchanged.
TEST(WindowsDllsUnderWine, SonariumExportsResolveAndRatesReadBack) {
    ExpectRunPrints("sonarium_host.exe", "33 exports resolve by name and ordinal to one address\n"
                                         "rate 98304 read back\n"
                                         "rate -32768 read back\n"
                                         "rate -196608 read back\n"
                                         "sonarium ok\n");
}

// The sound plug-in on libqel.dll and Sonarium.dll: the test module RunVessa loads
// RunChime.dll, makes a sound element and plays WAV files through it, printing the
// element's events. On the headless output with a capture file, the tone's frequency and
// length are in the samples. A path of 255 bytes plays; one of 256 bytes fails with
// bdNamErr (-37) through the sound error event, since its length byte would wrap. A URL
// fails with Mavo_ErrNoDataHandler (-24010): this build has no URL data handler.
TEST(WindowsDllsUnderWine, SoundElementPlaysThroughRunChime) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "sound-element-wine";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path tone = folder / "tone.wav";
    WriteToneWav(tone);
    // Files whose Windows paths have exactly 255 and 256 bytes.
    const std::string prefix = WindowsPath(folder) + "\\";
    ASSERT_LT(prefix.size() + 8, 255u);
    const auto named = [&](std::size_t length) {
        const fs::path copy = folder / (std::string(length - prefix.size() - 4, 'n') + ".wav");
        fs::copy_file(tone, copy);
        return copy;
    };
    const fs::path longest = named(255), tooLong = named(256);
    ASSERT_EQ(WindowsPath(longest).size(), 255u);
    ASSERT_EQ(WindowsPath(tooLong).size(), 256u);
    const fs::path capture = folder / "capture.raw";
    const std::string url = "http://127.0.0.1:9/tone.wav";

    const std::string host = WindowsPath(kTestBuild / "sound_host.exe");
    const auto play = [&] {
        fs::remove(capture);
        return RunUnderWine({host, WindowsPath(tone), WindowsPath(longest), WindowsPath(tooLong), url},
                            {"OSTREL_SOUND_OUTPUT=headless", "OSTREL_SOUND_CAPTURE=" + WindowsPath(capture)});
    };
    // Under wine the engine's threads sometimes stall before the first file's first event
    // (a known hang of the Windows build, not yet found): such a run reaches the time limit
    // and is played once more; any other failure counts at once.
    ProgramRun run = play();
    if (run.timedOut) {
        std::cout << "sound host stalled (output so far: " << run.output << "); playing again\n";
        run = play();
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string played = "event cSoundEventOption_StreamOpen\n"
                               "event cSoundEventOption_StreamDone\n"
                               "event cSoundEventOption_StreamReady\n"
                               "event cSoundEventOption_Begun\n"
                               "event CFINISHEDEVENT\n";
    EXPECT_NE(run.output.find("playing file 1\n" + played + "playing file 2\n" + played +
                              "playing file 3\nfailed -37\nevent cSoundEvent\n"
                              "playing file 4\nfailed -24010\nevent cSoundEvent\n"
                              "sound host ok\nrun ended with 0\n"),
              std::string::npos)
        << run.output;
    // Two plays of half a second at 44100 frames a second, a 440 Hz tone changing sign
    // 880 times a second.
    const Heard heard = Listen(capture);
    EXPECT_NEAR(static_cast<double>(heard.soundingFrames), 44100.0, 44100 * 0.05);
    EXPECT_NEAR(heard.signChangesPerSecond, 2 * kToneHertz, 2 * kToneHertz * 0.05);

    fs::remove_all(folder);
}

} // namespace
} // namespace launcher::testing
