// The table of futures_table.q's ways of evaluating runs, each run by qelrun and repeated,
// all ways at once in two processes each, so that the runs meet machines under load (and
// under ThreadSanitizer, and with the collector forced at every allocation, in the builds
// and variants that have them). Every repetition must give the right total: a run prints
// nothing and ends with status 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The ways (methods of the program's object ways) and how often each is repeated.
const char* const kWays[] = {"Expression", "Statements", "Locals", "Twice", "After", "Resolved", "Kinds"};
constexpr const char* kRepetitions = "20";
constexpr int kCopies = 2;

struct QelrunProcess {
    std::string way;
    std::string output; // a file taking the run's standard output and error
    pid_t process = 0;
};

// Starts qelrun on the program with the way, its output going to run.output.
bool start(QelrunProcess& run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string qelrun = QEL_QELRUN;
    std::string program = std::string(QEL_TEST_DATA) + "/futures_table.q";
    std::string repetitions = kRepetitions;
    std::vector<char*> arguments = {qelrun.data(), program.data(), run.way.data(), repetitions.data(),
                                    nullptr};
    int status = posix_spawn(&run.process, qelrun.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0;
}

std::string contents(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FuturesTable, EveryWayOfEvaluatingRunsGivesTheRightTotalEveryTime) {
    std::string folder = ::testing::TempDir() + "qel-futures-table-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::vector<QelrunProcess> runs;
    for (int copy = 0; copy < kCopies; ++copy)
        for (const char* way : kWays)
            runs.push_back(QelrunProcess{way, folder + "/" + way + "-" + std::to_string(copy) + ".txt"});
    for (QelrunProcess& run : runs)
        ASSERT_TRUE(start(run)) << "qelrun does not start: " << QEL_QELRUN;
    for (QelrunProcess& run : runs) {
        int status = 0;
        ASSERT_EQ(waitpid(run.process, &status, 0), run.process);
        std::string output = contents(run.output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << run.way << " ended with status " << status << ": " << output;
        EXPECT_EQ(output, "") << run.way;
        std::remove(run.output.c_str());
    }
    rmdir(folder.c_str());
}

} // namespace
