// The program launcher: argument vectors reach the program whole, children are reaped,
// failures read through the errno table, and a recorder takes launches in tests.
#include "../resources/resource_fixture.h"

#include <toolbox/files.h>
#include <toolbox/launcher.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using resource_test::ScratchFolder;
using toolbox::processes::LaunchProgram;
using toolbox::processes::WaitForLaunchedProgram;

// Runs the echo helper with arguments and answers what it wrote.
std::string RunEcho(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
    std::string output = folder.PathOf("echo.out");
    // The first entry is the program itself and the second the file it writes to, so the helper's
    // count starts with the entries after them.
    std::vector<std::string> vector{ARGUMENT_ECHO, output};
    vector.insert(vector.end(), arguments.begin(), arguments.end());
    pid_t child = 0;
    EXPECT_EQ(LaunchProgram(vector, &child), noErr);
    EXPECT_GT(child, 0);
    int status = -1;
    EXPECT_TRUE(WaitForLaunchedProgram(child, &status, 20s));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The launcher's thread reaped it already: nothing is left for waitpid.
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
    // ECHILD tells a child that was already reaped from any other waitpid failure.
    EXPECT_EQ(errno, ECHILD);
    // Binary mode keeps the NUL bytes and newlines exactly as the helper wrote them.
    std::ifstream stream(output, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

TEST(Launcher, EveryArgumentArrivesWholeAndNoShellRuns) {
    ScratchFolder folder;
    std::string marker = folder.PathOf("shell-ran");
    // A shell would create the marker through the $(...), the backticks or the redirection, and
    // would also split "a b", drop the empty string and expand the star.
    const std::vector<std::string> arguments = {
        "/tmp/My Documents/it's a \"show\"; $(touch " + marker + ") `touch " + marker + "` | cat > " + marker,
        "a b",
        "",
        "*",
        "\n",
    };
    // Five arguments make argc 7 in the helper, which prints argc - 2, so the text begins with "5"
    // and a newline. The empty argument shows up as a lone NUL.
    std::string expected = std::to_string(arguments.size()) + "\n";
    for (const std::string& argument : arguments)
        expected += argument + '\0';
    expected += "sigterm-blocked=0";
    EXPECT_EQ(RunEcho(folder, arguments), expected);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Launcher, ChildStartsWithNoSignalBlocked) {
    ScratchFolder folder;
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // A blocked mask is inherited through fork and exec, so without a reset by the launcher the
    // helper would report 1.
    pthread_sigmask(SIG_BLOCK, &term, &before);
    std::string written = RunEcho(folder, {});
    // The mask is put back before the result is checked, so later tests in this thread run with
    // the original one.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(written, std::string("0\nsigterm-blocked=0"));
}

TEST(Launcher, RefusedLaunches) {
    const std::vector<std::string> none;
    EXPECT_EQ(LaunchProgram(none), paramErr);
    EXPECT_EQ(LaunchProgram(std::vector<std::string>{""}), paramErr);
    // The explicit length of 3 keeps the embedded NUL in the string. An argument vector of C
    // strings would end it at "a", so the launch is refused instead.
    EXPECT_EQ(LaunchProgram(std::vector<std::string>{"echo", std::string("a\0b", 3)}), paramErr);
    EXPECT_EQ(LaunchProgram(std::vector<std::string>{"ostrel-no-such-program-here"}), fnfErr);
    ScratchFolder folder;
    // The file exists, so the expected error is about access and not about a missing file.
    std::string plain = folder.Write("not-executable", "text");
    EXPECT_EQ(LaunchProgram(std::vector<std::string>{plain}), afpAccessDenied);
}

// Keeps the vectors it is handed and answers a set status.
class Recorder final : public toolbox::processes::LaunchRecorder {
  public:
    OSStatus Launch(const std::vector<std::string>& arguments) override {
        launches.push_back(arguments);
        return answer;
    }
    std::vector<std::vector<std::string>> launches;
    OSStatus answer = noErr;
};

TEST(Launcher, RecorderTakesLaunchesInsteadOfTheSystem) {
    ScratchFolder folder;
    std::string output = folder.PathOf("echo.out");
    Recorder recorder;
    // An error as the answer shows that the status comes from the recorder, since a launch that
    // worked would give noErr.
    recorder.answer = fnfErr;
    toolbox::processes::SetLaunchRecorder(&recorder);
    // Starts nonzero so that the 0 checked below must have been written by the call.
    pid_t child = 123;
    OSStatus status = LaunchProgram(std::vector<std::string>{ARGUMENT_ECHO, output}, &child);
    // The recorder lives on this stack frame, so it is unregistered before any ASSERT can leave
    // the test early.
    toolbox::processes::SetLaunchRecorder(nullptr);
    EXPECT_EQ(status, fnfErr);
    EXPECT_EQ(child, 0);
    ASSERT_EQ(recorder.launches.size(), 1u);
    EXPECT_EQ(recorder.launches[0], (std::vector<std::string>{ARGUMENT_ECHO, output}));
    EXPECT_FALSE(std::filesystem::exists(output));
}

} // namespace
