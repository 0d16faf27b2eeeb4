// Version texts, relative paths and the installer's URL rule.
#include "config_values.h"

#include <algorithm>
#include <array>

namespace launcher {

// Turns configuration texts into numbers and paths that can be compared or opened. Required
// versions build on the nibble packing here, and installer paths that are not URLs go through the
// relative path step. That step reads config.configPath, so it must be set before an installer
// path is stored.
std::uint32_t ParseVersionBCD(std::string_view text) {
    std::uint32_t version = 0;
    int fullStops = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            version = (version << 4) | static_cast<std::uint32_t>(c - '0');
        } else if (c == '.') {
            ++fullStops;
        }
    }
    // "7" has no full stop, so two shifts turn 0x7 into 0x700; with two or more stops nothing is
    // shifted.
    for (int missing = fullStops; missing < 2; ++missing)
        version <<= 4;
    return version;
}

std::int32_t RequiredVersionFromText(std::string_view text) {
    // The unsigned product keeps just the low four nibbles, moved to the upper half: "10.1" gives
    // 0x10108000, and an empty text 0x8000.
    return static_cast<std::int32_t>(ParseVersionBCD(text) * 0x10000u + 0x8000u);
}

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A drive-letter path ("C:\", "C:/") or a share ("\\server", "//server"): the configuration's
// folder in front of it would make a path that names nothing.
bool IsAbsoluteWindowsPath(std::string_view path) {
    // The size test guards the indexing, and | 0x20 folds capitals to small letters. "C:setup.exe"
    // lacks the separator, so it counts as relative.
    bool driveLetter = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') &&
                       path[1] == ':' && IsSeparator(path[2]);
    bool share = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    return driveLetter || share;
}

} // namespace

std::string MakeConfigRelativePath(std::string_view configPath, std::string_view path) {
    std::string result;
    if (!IsAbsoluteWindowsPath(path)) {
        std::size_t lastBackslash = configPath.rfind('\\');
        if (lastBackslash != std::string_view::npos) result = configPath.substr(0, lastBackslash + 1);
    }
    result += path;
    // Runs after the join, so the folder's slashes change too.
    std::replace(result.begin(), result.end(), '/', '\\');
    if (result.size() > kPathSize - 1) result.resize(kPathSize - 1);
    return result;
}

void SetInstallerPath(LauncherConfig& config, std::string_view path) {
    static constexpr std::array<std::string_view, 4> kURLPrefixes = {"http:", "https:", "mailto:", "file:"};
    // Set before the copy, which picks its form by this flag.
    config.installerIsURL = std::any_of(kURLPrefixes.begin(), kURLPrefixes.end(),
                                        [&](std::string_view prefix) { return path.starts_with(prefix); });
    CopyText(config.installerPath,
             config.installerIsURL ? std::string(path) : MakeConfigRelativePath(config.configPath, path));
}

} // namespace launcher
