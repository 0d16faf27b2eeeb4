// The first byte chooses the form and the scene: bit 0 reads the bytes as the launcher's own
// file, else as the project's document; bit 1 leaves QuickTime missing; bit 2 answers Cancel to
// the first prompt; bit 3 lets the application and installers be found. The rest is the file.
#include "launcher.h"
#include "recording_platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using launcher::testing::RecordingPlatform;
    std::uint8_t scene = data[0];
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

    RecordingPlatform platform;
    platform.files[scene & 1 ? "C:\\Disc\\Project.xml" : "C:\\Disc\\Project Data\\Project.xp"] = file;
    platform.quickTime = scene & 2 ? launcher::testing::QuickTimeState{-1, 0}
                                   : launcher::testing::QuickTimeState{0, 0x06508000};
    if (scene & 4) platform.answers.push_back(launcher::kAnswerCancel);
    if (scene & 8) {
        platform.programs = {"C:\\Disc\\Project Data\\Project.exe", "C:\\Disc\\Project.exe",
                             "C:\\Disc\\Installers\\Setup.exe", "http://www.example.com/"};
    }
    launcher::Launcher launcher(platform);
    launcher.Run();
    return 0;
}
