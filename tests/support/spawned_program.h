// Starting a program from an argument vector, with no shell, so arguments with any
// characters pass as they are; for the tests and benchmarks that run outside tools.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace spawned_program {

// The started child's process ID, or -1 when it could not start. `actions` sets up its
// files (the caller initialises and destroys them).
inline pid_t Spawn(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions) {
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    return posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ) == 0 ? child : -1;
}

// Spawn with the child's standard output and error discarded.
inline pid_t SpawnQuiet(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const pid_t child = Spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

} // namespace spawned_program
