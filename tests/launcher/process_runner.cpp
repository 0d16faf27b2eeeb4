// Programs run with posix_spawn, their output collected through a temporary file.
#include "process_runner.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a program, waits for it against a deadline, and hands back its exit status and printed
// text. RunProgram has MergedEnvironment and Pointers build the arrays the child receives, sends
// the child's output to a temporary file, and polls until the child ends or is killed. It then
// reads the file back and removes it. A file, unlike a pipe, cannot fill up and block the child
// while the parent is just polling.
extern char** environ;

namespace launcher::testing {

namespace {

// This process's environment with the given entries added or replaced.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string current(*entry);
        // The name keeps its '=', so an added PATH=/x replaces PATH=/bin but leaves PATHEXT=.sh
        // alone.
        std::string name = current.substr(0, current.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : extra)
            replaced = replaced || added.starts_with(name);
        if (!replaced) merged.push_back(current);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into texts, so texts must outlive the result and stay unchanged; the closing
// null marks the array's end for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      std::chrono::seconds timeLimit) {
    ProgramRun run;
    char outputPath[] = "/tmp/ostrel-launcher-run.XXXXXX";
    int output = mkstemp(outputPath);
    if (output < 0) return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Both output streams duplicate one descriptor and share its file offset, so their writes
    // follow one another instead of overwriting.
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output);

    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = MergedEnvironment(environment);
    std::vector<char*> argv = Pointers(argumentTexts);
    std::vector<char*> envp = Pointers(environmentTexts);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output);

    if (spawned == 0) {
        int status = 0;
        auto until = std::chrono::steady_clock::now() + timeLimit;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(child, SIGKILL);
                // SIGKILL cannot be caught, so this blocking wait soon returns; it reaps the
                // child, which would otherwise stay a zombie.
                waitpid(child, &status, 0);
                run.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    } else {
        run.output = "could not start " + arguments[0] + "\n";
    }
    std::ifstream file(outputPath);
    std::stringstream text;
    // An empty file makes this insertion set failbit, but text.str() still gives an empty string.
    text << file.rdbuf();
    run.output += text.str();
    unlink(outputPath);
    return run;
}

} // namespace launcher::testing
