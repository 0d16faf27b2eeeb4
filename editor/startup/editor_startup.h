// The authoring program's start-up and shut-down around the kernel's run: the toolbox
// services, the system and QuickTime version checks, the splash, the first Apple Event
// from the command line, SIGTERM as a quit, and the alert for a failed run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace editor {

// The newest versions the program refuses: these and all before them.
inline constexpr int32_t kNewestRefusedSystem = 0x85F;
inline constexpr int32_t kNewestRefusedQuickTime = 0x05007FFF;
// Start-up errors.
inline constexpr int32_t kSystemTooOld = 0x2000000A;
inline constexpr int32_t kQuickTimeTooOld = 0x2000000B;

// Runs the kernel on the host module from the bundle at bundlePath; answers its result.
using KernelRun = std::function<int32_t(const std::string& bundlePath)>;

// The whole run: start-up, the kernel's run (skipped when a check fails), the alert for a
// non-zero result (its text also on standard error) and shut-down. Answers the exit
// status: 0 for success, 1 for any failure.
int RunEditor(int argc, const char* const* argv, const KernelRun& runKernel);

// The kernel's run of the authoring program's module EditVessa with its memory sizes.
int32_t RunEditorKernel(const std::string& bundlePath);

} // namespace editor
