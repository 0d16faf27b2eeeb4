// Program launcher: starts another program with an argument vector, never through a
// shell, so that no path or name in the arguments can become a command.
//
// LaunchProgram finds arguments[0] on PATH (posix_spawnp) and hands every argument to the
// program as one element of its vector, whatever blanks, quotes or shell characters it
// holds. The child starts with an empty signal mask, default signal actions, its own
// process group and no descriptor of ours beyond standard input, output and error, so
// that it outlives us as an independent program would. A thread of ours waits for each
// child, so no child is left a zombie; WaitForLaunchedProgram reads its exit status.
//
// Tests install a LaunchRecorder: while one is installed it receives the argument vectors
// instead of the system, and what it answers is the launch's result.
#pragma once

#include <toolbox/types.h>

#include <sys/types.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace toolbox::processes {

// Takes launches in place of the system while installed.
class TOOLBOX_API LaunchRecorder {
  public:
    virtual ~LaunchRecorder();
    // Receives one launch's argument vector; the answer is the launch's result.
    virtual OSStatus Launch(const std::vector<std::string>& arguments) = 0;
};

// Installs a recorder (null removes it); it must outlive its installation.
TOOLBOX_API void SetLaunchRecorder(LaunchRecorder* recorder);

// Starts the program arguments[0] (searched on PATH when it has no "/") with the whole
// vector as its arguments. paramErr for an empty vector or an argument holding a NUL
// byte; a failing spawn reports the errno table's status (a missing program fnfErr).
// child, when given, receives the child's process id (0 when a recorder took the launch).
TOOLBOX_API OSStatus LaunchProgram(std::span<const std::string> arguments, pid_t* child = nullptr);

// Waits at most timeout for a launched child to end; true with its wait status (as
// waitpid gives it) once it has ended. Each ended child's status is read once.
TOOLBOX_API bool WaitForLaunchedProgram(pid_t child, int* waitStatus, std::chrono::milliseconds timeout);

} // namespace toolbox::processes
