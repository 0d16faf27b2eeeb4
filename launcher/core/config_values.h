// Conversions of configuration values: version texts, paths made relative to the
// configuration file, and the installer's URL rule. Shared by both configuration forms.
#pragma once

#include "launcher_config.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

// Packs the decimal digits of a version text into nibbles, left to right, ignoring every
// other character, then shifts left by 4 bits once for each full stop fewer than 2:
// "6.5" gives 0x650, "6" 0x600, "6.5.1" 0x651, "10.1" 0x1010. Wraps past 32 bits.
std::uint32_t ParseVersionBCD(std::string_view text);

// QuickTime's form of a required version text: ParseVersionBCD(text) * 0x10000 + 0x8000,
// so "6.5" gives 0x06508000.
std::int32_t RequiredVersionFromText(std::string_view text);

// path taken from the folder of configPath (up to and including its last backslash), with
// every slash and backslash turned into a backslash, cut to 259 bytes. An absolute path
// (a drive "C:\" or a share "\\server\") is kept as it is, apart from the slashes.
std::string MakeConfigRelativePath(std::string_view configPath, std::string_view path);

// Stores an installer path: "http:", "https:", "mailto:" and "file:" texts are URLs and are
// kept unchanged; any other path is made relative to the configuration file.
void SetInstallerPath(LauncherConfig& config, std::string_view path);

} // namespace launcher
