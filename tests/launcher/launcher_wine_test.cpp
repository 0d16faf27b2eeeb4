// Launcher.exe under wine: whole runs on a disc laid out in a folder, with the test programs
// standing in for QuickTime, its installer and the application. run-launcher starts the
// launcher, reads each box back from its controls and answers it; every program writes what
// happens into one log, which each case compares line by line.
//
// All cases share one wine prefix in the build folder and one wine server (wine_session.h).
// Run under xvfb-run.
#include "process_runner.h"
#include "wine_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kTestBuild = LAUNCHER_TEST_BUILD; // the x86_64 Windows build with its test programs
const fs::path kWork = LAUNCHER_WINE_WORK;       // the cases' discs and logs

const std::vector<std::string> kWineEnvironment =
    WineEnvironment(LAUNCHER_WINE_PREFIX, LAUNCHER_WINE, LAUNCHER_WINESERVER);

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[maybe_unused]] const auto* const kSession = ::testing::AddGlobalTestEnvironment(
    new WineSession(LAUNCHER_WINE_PREFIX, LAUNCHER_WINE, LAUNCHER_WINESERVER, "launcher_wine_test"));

// One case's folder: the disc, the log, and the stand-in QuickTime's settings.
class Disc {
  public:
    explicit Disc(const std::string& name) : folder_(kWork / name) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Disc");
    }

    fs::path Root() const { return folder_ / "Disc"; }
    std::string Log() const { return WindowsPath(folder_ / "log.txt"); }

    // Copies a program of the Windows build to a path on the disc.
    void Place(const fs::path& program, const fs::path& onDisc) const {
        fs::create_directories((Root() / onDisc).parent_path());
        fs::copy_file(kTestBuild / program, Root() / onDisc);
    }
    void Write(const fs::path& onDisc, const std::string& text) const {
        fs::create_directories((Root() / onDisc).parent_path());
        std::ofstream(Root() / onDisc, std::ios::binary) << text;
    }

    // Runs the launcher at onDisc with the scripted answers; answers the log's lines.
    std::vector<std::string> Run(const fs::path& launcher, const std::vector<std::string>& answers,
                                 const std::vector<std::string>& quickTime) const {
        std::vector<std::string> arguments = {LAUNCHER_WINE,
                                              (kTestBuild / "test-programs" / "run-launcher.exe").string(),
                                              WindowsPath(Root() / launcher)};
        arguments.insert(arguments.end(), answers.begin(), answers.end());
        std::vector<std::string> environment = kWineEnvironment;
        environment.push_back("OSTREL_LAUNCHER_LOG=" + Log());
        environment.insert(environment.end(), quickTime.begin(), quickTime.end());

        auto start = Clock::now();
        ProgramRun run = RunProgram(arguments, environment);
        std::cout << "  wine run: " << SecondsSince(start) << " s\n";
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> lines;
        std::ifstream log(folder_ / "log.txt");
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    fs::path folder_;
};

const std::string kQuickTime65 = "OSTREL_STUB_QT_VERSION=06508000";

const std::vector<std::string> kQuickTimeReads65 = {"QuickTime initialize (flags 0) -> 0",
                                                    "QuickTime version -> 0x06508000", "QuickTime terminate"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// A configuration requiring a newer QuickTime: the update prompt, the installer, the version
// read again, then the application.
TEST(LauncherUnderWine, UpdatesQuickTimeThenOpensTheApplication) {
    Disc disc("update");
    disc.Place("Launcher.exe", "Project.exe");
    disc.Place("test-programs/QTMLClient.dll", "QTMLClient.dll");
    disc.Place("test-programs/stub-installer.exe", "Installers/Setup.exe");
    disc.Place("test-programs/stub-application.exe", "Player/Player.exe");
    disc.Write("Project.xml",
               "<?xml version=\"1.0\"?>\n<Launcher version=\"1.0\">\n<Target system=\"Win32\">\n"
               "<Application path=\"Player/Player.exe\"/>\n"
               "<QTInstaller path=\"Installers/Setup.exe\" version=\"7.0\"/>\n</Target>\n</Launcher>\n");

    std::vector<std::string> log =
        disc.Run("Project.exe", {"ok"}, {kQuickTime65, "OSTREL_STUB_QT_INSTALLED_VERSION=07008000"});

    EXPECT_EQ(
        log,
        Then(kQuickTimeReads65,
             {"box caption=\"\" buttons=OK,Cancel text=\"This application requires QuickTime to be updated.  "
              "Would you like to update QuickTime?\"",
              "answer ok", "installer ran " + WindowsPath(disc.Root() / "Installers" / "Setup.exe"),
              "QuickTime initialize (flags 0) -> 0", "QuickTime version -> 0x07008000", "QuickTime terminate",
              "application started " + WindowsPath(disc.Root() / "Player" / "Player.exe"),
              "launcher exited 0"}));
}

// QuickTime missing (its initialisation fails) and the install declined: prompt 1 with
// Cancel, and the application is opened all the same.
TEST(LauncherUnderWine, DeclinedInstallStillOpensTheApplication) {
    Disc disc("declined");
    disc.Place("Launcher.exe", "Project.exe");
    disc.Place("test-programs/QTMLClient.dll", "QTMLClient.dll");
    disc.Place("test-programs/stub-installer.exe", "Installers/Setup.exe");
    disc.Place("test-programs/stub-application.exe", "Player/Player.exe");
    disc.Write("Project.xml",
               "<Launcher><Target><Application path=\"Player\\Player.exe\"/>"
               "<QTInstaller path=\"Installers/Setup.exe\" version=\"6.5\"/></Target></Launcher>");

    std::vector<std::string> log = disc.Run("Project.exe", {"cancel"}, {"OSTREL_STUB_QT_INIT=-2093"});

    EXPECT_EQ(
        log, (std::vector<std::string>{
                 "QuickTime initialize (flags 0) -> -2093",
                 "box caption=\"\" buttons=OK,Cancel text=\"This application requires QuickTime.  Would you "
                 "like to install QuickTime?\"",
                 "answer cancel", "application started " + WindowsPath(disc.Root() / "Player" / "Player.exe"),
                 "launcher exited 0"}));
}

// Without its own file, the launcher reads the project document in the data folder named
// after itself, and opens the program of its own name there; names need not be ASCII.
TEST(LauncherUnderWine, ReadsTheProjectDocumentOfABurnedDisc) {
    Disc disc("project");
    disc.Place("Launcher.exe", "Café.exe");
    disc.Place("test-programs/QTMLClient.dll", "QTMLClient.dll");
    disc.Place("test-programs/stub-application.exe", "Café Data/Café.exe");
    disc.Write(
        "Café Data/Café.xp",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qel>\n<module is=\"Café\"/>\n"
        "<record is=\"cLauncherConfiguration\">\n<field is=\"Win_QTVersion\"><string is=\"6.5\"/></field>\n"
        "<field is=\"Win_QTInstaller\"><string is=\"QuickTime "
        "Installer.exe\"/></field>\n</record>\n</qel>\n");

    std::vector<std::string> log = disc.Run("Café.exe", {}, {kQuickTime65});

    EXPECT_EQ(log, Then(kQuickTimeReads65,
                        {"application started " + WindowsPath(disc.Root() / "Café Data" / "Café.exe"),
                         "launcher exited 0"}));
}

TEST(LauncherUnderWine, MissingConfigurationShowsFileError) {
    Disc disc("missing");
    disc.Place("Launcher.exe", "Project.exe");
    disc.Place("test-programs/QTMLClient.dll", "QTMLClient.dll");

    std::vector<std::string> log = disc.Run("Project.exe", {"ok"}, {kQuickTime65});

    EXPECT_EQ(log, Then(kQuickTimeReads65, {"box caption=\"Error\" buttons=OK text=\"File Error\\n-43\"",
                                            "answer ok", "launcher exited 0"}));
}

} // namespace
} // namespace launcher::testing
