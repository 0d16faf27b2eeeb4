// Files of the repository the player tests read, found from the test's own source path:
// __FILE__ is absolute, or relative to the build folder, where the harness program lies in
// tests/vessa/harness/Harness.app/Contents/Linux (whatever folder ctest runs it from).
#pragma once

#include <filesystem>

namespace player_test {

// The folder of the repository's top, from the __FILE__ of a test in tests/vessa/player.
inline std::filesystem::path RepositoryFolder(const char* file) {
    std::filesystem::path source(file);
    if (source.is_relative()) {
        std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe");
        for (int up = 0; up < 7; ++up)
            build = build.parent_path();
        source = build / source;
    }
    return std::filesystem::weakly_canonical(source.parent_path() / "../../..");
}

} // namespace player_test
