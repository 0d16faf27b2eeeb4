// A copy of the example project switched to full-screen mode 0 (the example itself shows in
// a window), for the checks that look at the border full-screen mode draws.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace player_test {

// Writes the copy to the temporary folder as `stem`-<process ID>.qp; empty when the example
// does not hold its window setting.
inline std::filesystem::path FullScreenCopy(const std::filesystem::path& example, const std::string& stem) {
    std::ifstream original(example);
    std::stringstream text;
    text << original.rdbuf();
    std::string copy = text.str();
    const std::string windowed = "DISPLAYMODE is -1;";
    const std::size_t at = copy.find(windowed);
    if (at == std::string::npos) return {};
    copy.replace(at, windowed.size(), "DISPLAYMODE is 0;");
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".qp");
    std::ofstream(path) << copy;
    return path;
}

} // namespace player_test
