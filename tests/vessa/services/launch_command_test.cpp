// EXECUTEMAC through real sends: the Finder opens the document with the desktop's opener
// or the given application, each path one element of an argument vector.

#include <toolbox/files.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.h"
#include "scratch_folder.h"

namespace {

using harness::HarnessTest;
using harness::LaunchLog;
using harness::ScratchFolder;
using Launches = std::vector<std::vector<std::string>>;

class LaunchCommand : public HarnessTest {
  protected:
    // EXECUTEMAC(document, application or NONE); answers the code raised.
    int32_t executeMac(const std::string& document, const std::string* application) {
        return run([&] {
            roots[1] = string(document);
            roots[2] = application ? string(*application) : gqVoid;
            roots[0] = qel::fqCreate(machine, Q_CLAUNCHCOMMAND);
            qel::fqSend(machine, Q_EXECUTEMAC, roots[0], {roots[1], roots[2]});
        });
    }

    ScratchFolder folder;
};

TEST_F(LaunchCommand, TheFinderOpensTheDocumentWithTheOpenerOrTheApplication) {
    const std::string document = folder.write("Show \"one\"; $(rm -rf x).qp");
    const std::string application = folder.write("My Player");
    LaunchLog log;
    EXPECT_EQ(executeMac(document, nullptr), 0);
    EXPECT_EQ(executeMac(document, &application), 0);
    EXPECT_EQ(log.launches, (Launches{{"xdg-open", document}, {application, document}}));
}

TEST_F(LaunchCommand, MissingItemsAndWrongArgumentsRaise) {
    const std::string document = folder.write("show.qp");
    const std::string missing = folder.pathOf("gone.qp");
    LaunchLog log;
    EXPECT_EQ(executeMac(missing, nullptr), fnfErr);
    EXPECT_EQ(executeMac(document, &missing), fnfErr);
    EXPECT_EQ(run([&] {
                  roots[0] = qel::fqCreate(machine, Q_CLAUNCHCOMMAND);
                  qel::fqSend(machine, Q_EXECUTEMAC, roots[0], {qel::makeInteger(1), gqVoid});
              }),
              qel::kRuntimeFailure);
    EXPECT_TRUE(log.launches.empty());
}

// With no recorder the application really starts, and a path holding blanks, quotes, ";"
// and "$(...)" reaches it as one argument: no shell ever reads it.
TEST_F(LaunchCommand, ASpawnedApplicationGetsThePathAsOneArgument) {
    // A shell would make the marker in the working folder: file names hold no "/".
    const std::string marker = "ostrel-shell-ran";
    std::filesystem::remove(marker);
    const std::string document =
        folder.write("it's a \"show\"; $(touch " + marker + ") `touch " + marker + "`.qp");
    const std::string record = folder.pathOf("arguments");
    const std::string application = ARGUMENT_RECORD;
    ASSERT_EQ(setenv("OSTREL_ARGUMENT_RECORD", record.c_str(), 1), 0);
    EXPECT_EQ(executeMac(document, &application), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    unsetenv("OSTREL_ARGUMENT_RECORD");
    std::ifstream stream(record, std::ios::binary);
    std::stringstream written;
    written << stream.rdbuf();
    EXPECT_EQ(written.str(), "1\n" + document + std::string(1, '\0'));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
