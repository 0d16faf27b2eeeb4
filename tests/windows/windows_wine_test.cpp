// The x86_64 build of the Windows DLLs under wine64: a Windows program loads them from its
// folder and drives them through the addresses GetProcAddress answers. Run under xvfb-run.
#include "process_runner.h"
#include "wine_session.h"

#include <gtest/gtest.h>

#include <string>

namespace launcher::testing {
namespace {

const std::filesystem::path kTestBuild = WINDOWS_TEST_BUILD;

[[maybe_unused]] const auto* const kSession = ::testing::AddGlobalTestEnvironment(
    new WineSession(WINDOWS_WINE_PREFIX, WINDOWS_WINE, WINDOWS_WINESERVER, "windows_wine_test"));

TEST(WindowsDllsUnderWine, PlatcoreRunsTheEnginesCalls) {
    ProgramRun run = RunProgram({WINDOWS_WINE, WindowsPath(kTestBuild / "platcore_host.exe")},
                                WineEnvironment(WINDOWS_WINE_PREFIX, WINDOWS_WINE, WINDOWS_WINESERVER));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string output = run.output; // the console's text mode ends lines with CR LF
    std::erase(output, '\r');
    EXPECT_NE(output.find("the engine's 26 imports resolve\n"
                              "block zeroed, text copied, length 8\n"
                              "time 200/1000 s reads 120/600 s\n"
                              "timer ran 200 ms and finished\n"
                              "platcore ok\n"),
              std::string::npos)
        << output;
}

// libqel.dll runs a compiled main module: KERNEL.qel from beside the DLL, the module from
// its bundle beside the program, compiled methods answering to the host's natives, a
// plug-in DLL (WinPlug.dll, its module a resource) whose native answers through its own
// compiled method, and a raise from the host's native unwinding through the DLL boundary
// to end the run.
TEST(WindowsDllsUnderWine, LibqelRunsACompiledModule) {
    ProgramRun run = RunProgram({WINDOWS_WINE, WindowsPath(kTestBuild / "qel_host.exe")},
                                WineEnvironment(WINDOWS_WINE_PREFIX, WINDOWS_WINE, WINDOWS_WINESERVER));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string output = run.output;
    std::erase(output, '\r');
    EXPECT_NE(output.find("answer 5050\n"
                          "answer 4004\n"
                          "answer 43\n"
                          "raising 77\n"
                          "run ended with 77\n"),
              std::string::npos)
        << output;
}

} // namespace
} // namespace launcher::testing
