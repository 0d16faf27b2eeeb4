// The player's start-up and shut-down around the kernel's run: the toolbox services,
// the QuickTime version check, the splash pictures (with a custom picture file beside the
// application), the first Apple Event from the command line, SIGTERM as a quit, and the
// alert for a failed run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace player {

// The QuickTime versions the player refuses: this one and all before it.
inline constexpr int32_t kNewestRefusedQuickTime = 0x05027FFF;
// Start-up errors.
inline constexpr int32_t kQuickTimeTooOld = 0x2000000B;

// Runs the kernel on the host module from the bundle at bundlePath; answers its result.
using KernelRun = std::function<int32_t(const std::string& bundlePath)>;

// The whole run: start-up, the kernel's run (skipped when a check fails), the alert for a
// non-zero result (its text also on standard error) and shut-down. Answers the exit
// status: 0 for success, 1 for any failure.
int RunPlayer(int argc, const char* const* argv, const KernelRun& runKernel);

// The kernel's run of the player's module RunVessa with the player's memory sizes.
int32_t RunPlayerKernel(const std::string& bundlePath);

// The player's splash pictures: PICT 128 as the default (0x2000000C when it or the
// dialog's callbacks cannot be had), and the custom picture of a file named like the
// bundle with ".pic" for its extension, else like the current resource file plus ".pic".
int32_t LoadPlayerSplash(const std::string& bundlePath);

// Where the custom picture is looked for first: bundlePath with everything from its last
// "." replaced by ".pic" (unchanged when it has no ".").
std::string CustomPictureCandidate(const std::string& bundlePath);

} // namespace player
