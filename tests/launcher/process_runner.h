// Runs a program for a test from an argument vector (never through a shell), with extra
// environment variables, and answers its exit status and everything it printed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace launcher::testing {

struct ProgramRun {
    int exitCode = -1;     // the exit status, or -1 when the program did not exit normally
    bool timedOut = false; // it was killed at the time limit
    std::string output;    // standard output and standard error together
};

// Runs arguments[0] (looked up in PATH) with the rest as its arguments; environment holds
// NAME=value entries that are added to, or replace those of, this process's environment.
ProgramRun RunProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {},
                      std::chrono::seconds timeLimit = std::chrono::seconds(120));

} // namespace launcher::testing
