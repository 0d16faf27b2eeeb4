// Projects for the checks of the player program: copies of the example project with some of
// its settings changed (full-screen mode 0 for the border it draws, mode 1, a title, a long
// wipe or dissolve), and a 320 x 200 project with a box in two opposite corners, each written to
// the temporary folder as <stem>-<process ID>.qp.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace player_test {

// The temporary path of a project named stem.
inline std::filesystem::path ProjectPath(const std::string& stem) {
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".qp");
}

// A copy of example with each (setting, replacement) applied once; empty when a setting
// is not there as written.
inline std::filesystem::path EditedCopy(const std::filesystem::path& example, const std::string& stem,
                                        const std::vector<std::pair<std::string, std::string>>& edits) {
    std::ifstream original(example);
    std::stringstream text;
    text << original.rdbuf();
    std::string copy = text.str();
    for (const auto& [setting, replacement] : edits) {
        const std::size_t at = copy.find(setting);
        if (at == std::string::npos) return {};
        copy.replace(at, setting.size(), replacement);
    }
    const std::filesystem::path path = ProjectPath(stem);
    std::ofstream(path) << copy;
    return path;
}

// The example in full-screen mode 0 (the example itself shows in a window).
inline std::filesystem::path FullScreenCopy(const std::filesystem::path& example, const std::string& stem) {
    return EditedCopy(example, stem, {{"DISPLAYMODE is -1;", "DISPLAYMODE is 0;"}});
}

// The example in full-screen mode 1: the screen takes the project's size.
inline std::filesystem::path ModeOneCopy(const std::filesystem::path& example, const std::string& stem) {
    return EditedCopy(example, stem, {{"DISPLAYMODE is -1;", "DISPLAYMODE is 1;"}});
}

// The example with its wipe lasting seconds (at a time scale of 1).
inline std::filesystem::path LongWipeCopy(const std::filesystem::path& example, const std::string& stem,
                                          long seconds) {
    return EditedCopy(example, stem,
                      {{"DURATION is 600;", "DURATION is " + std::to_string(seconds) + ";"},
                       {"TIMESCALE is 600;", "TIMESCALE is 1;"}});
}

// The example opening with a dissolve in place of its wipe, lasting seconds (at a time
// scale of 1).
inline std::filesystem::path LongDissolveCopy(const std::filesystem::path& example, const std::string& stem,
                                              long seconds) {
    return EditedCopy(
        example, stem,
        {{"TRANSITION is cWipeRightTransitionOp with", "TRANSITION is cDissolveTransitionOp with"},
         {"DURATION is 600;", "DURATION is " + std::to_string(seconds) + ";"},
         {"TIMESCALE is 600;", "TIMESCALE is 1;"}});
}

// Colours of the small project's corner boxes (0xRRGGBB) and their side.
inline constexpr unsigned kTopLeftColour = 0xC80000, kBottomRightColour = 0x0000C8;
inline constexpr int kCornerSide = 20;

// A 320 x 200 project in display mode `mode`, white, with a 20 x 20 box in its top-left
// and bottom-right corners and no transition.
inline std::filesystem::path SmallProject(const std::string& stem, int mode) {
    const std::filesystem::path path = ProjectPath(stem);
    std::ofstream(path) << "module is Small end;\n"
                           "object Small is cRunProject with\n"
                           "    WIDTH is 320; HEIGHT is 200; DISPLAYMODE is "
                        << mode
                        << ";\n"
                           "    TITLE is \"Small\"; BASEURL is \"\";\n"
                           "    FORERED is 0; FOREGREEN is 0; FOREBLUE is 0;\n"
                           "    BACKRED is 255; BACKGREEN is 255; BACKBLUE is 255;\n"
                           "    DOCUMENT is cRunDocument with\n"
                           "        ELEMENTS is [cBoxElement with\n"
                           "            X is 0; Y is 0; WIDTH is 20; HEIGHT is 20;\n"
                           "            BOX is cOpaqueBoxKind with RED is 200; GREEN is 0; BLUE is 0; end;\n"
                           "        end\n"
                           "        , cBoxElement with\n"
                           "            X is 300; Y is 180; WIDTH is 20; HEIGHT is 20;\n"
                           "            BOX is cOpaqueBoxKind with RED is 0; GREEN is 0; BLUE is 200; end;\n"
                           "        end\n"
                           "        ];\n"
                           "    end;\n"
                           "end;\n";
    return path;
}

} // namespace player_test
