// A whole launcher run over the recording fake: the QuickTime check, the prompts, the
// installer, opening the application and the error box, as one table of cases whose
// expectation is the complete record of Windows calls.
#include "launcher.h"
#include "launcher_strings.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

#include <set>

namespace launcher::testing {
namespace {

// These paths must agree with OwnFile: its relative Player/Player.exe and Installers/Setup.exe,
// resolved against the folder of this file, have to come out as kApplication and kInstaller.
constexpr const char* kOwnFile = "C:\\Disc\\Project.xml";
constexpr const char* kApplication = "C:\\Disc\\Player\\Player.exe";
constexpr const char* kInstaller = "C:\\Disc\\Installers\\Setup.exe";
constexpr const char* kWebPage = "http://www.example.com/quicktime/";
constexpr int kOk = 1;
constexpr int kCancel = kAnswerCancel;

// Same form as a required version: "6.5" in the configuration also becomes 0x06508000, so this
// state meets that requirement exactly, and kQuickTime70 meets "7.0".
const QuickTimeState kQuickTime65{0, 0x06508000};
const QuickTimeState kQuickTime70{0, 0x07008000};
const QuickTimeState kNoQuickTime{-2093, 0}; // initialisation fails: counts as version 0

// The launcher's own file with one Windows target; an empty version requires none.
std::string OwnFile(const std::string& version, const std::string& installer, const std::string& extra = "") {
    // An empty version leaves the attribute out altogether instead of writing an empty one.
    std::string versionAttribute = version.empty() ? "" : " version=\"" + version + "\"";
    // The paths use forward slashes on purpose, so each run also covers turning them into
    // backslashes. The extra text lands after the Target, directly inside Launcher, which is where
    // the cases put their Message elements.
    return "<?xml version=\"1.0\"?>\n<Launcher version=\"1.0\">\n<Target system=\"Win32\">\n"
           "<Application path=\"Player/Player.exe\"/>\n<QTInstaller path=\"" +
           installer + "\"" + versionAttribute + "/>\n</Target>\n" + extra + "</Launcher>\n";
}

// The record of reading the configuration with QuickTime in the given state.
std::vector<std::string> Startup(const QuickTimeState& quickTime) {
    // QuickTime is queried before the configuration is read, so these lines come first even in a
    // run whose file turns out to be malformed.
    std::vector<std::string> lines = {"QuickTime initialize -> " +
                                      std::to_string(quickTime.initializeResult)};
    // After a failed initialisation the launcher neither asks for the version nor terminates
    // QuickTime, so the record holds the initialize line alone.
    if (quickTime.initializeResult == 0) {
        // The formatted line is 31 characters, 21 of label and 10 of number, so with its NUL it
        // fills the buffer exactly. A longer label needs a larger buffer, or snprintf cuts the
        // expected text.
        char version[32];
        std::snprintf(version, sizeof version, "QuickTime version -> 0x%08X", quickTime.version);
        lines.push_back(version);
        lines.push_back("QuickTime terminate");
    }
    lines.push_back(std::string("read ") + kOwnFile);
    return lines;
}

// Takes the first list by value and appends to that copy, so shared pieces such as afterUpdate
// stay unchanged and calls can be nested to build a longer record.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

const std::string kOpenApplication = std::string("shell open ") + kApplication;
// The launcher waits for the installer to finish and closes the process before it checks QuickTime
// again; the order of these three lines fixes that.
const std::string kRunInstaller[] = {std::string("start ") + kInstaller, "wait for process", "close process"};

struct RunCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores only.
    const char* name;
    std::string configuration;
    QuickTimeState quickTime;
    // The state QuickTime reports once the installer has run. When empty, the state stays as it
    // was, so a launcher that starts with -2093 meets -2093 again.
    std::optional<QuickTimeState> afterInstaller;
    // One answer for each OK/Cancel prompt, in order. A hidden prompt takes none, and neither do
    // the "prompt OK" and error boxes.
    std::deque<int> answers;
    // What can be started or opened, web pages included. A target left out is still recorded, with
    // " (not found)" added.
    std::set<std::string> programs;
    std::vector<std::string> expected;
};

std::vector<RunCase> RunCases() {
    const std::set<std::string> everything = {kApplication, kInstaller, kWebPage};
    // An accepted local update up to the second version check, which now reads 0x07008000 and so
    // satisfies "7.0".
    std::vector<std::string> afterUpdate = {kRunInstaller[0],
                                            kRunInstaller[1],
                                            kRunInstaller[2],
                                            "QuickTime initialize -> 0",
                                            "QuickTime version -> 0x07008000",
                                            "QuickTime terminate"};
    // Version 0 selects an install prompt, an older version an update prompt, and an installer URL
    // the web form of either. The web page ends the run, whether accepted or declined; a local
    // installer is waited for and QuickTime is checked again, and declining it goes on to the
    // application. In the sign bit case "80" packs to 0x8000 and becomes 0x80008000, negative as a
    // signed number and so below 0x06508000: no prompt appears.
    return {
        {"NoRequiredVersionOpensTheApplication",
         OwnFile("", "Installers/Setup.exe"),
         kNoQuickTime,
         {},
         {},
         everything,
         Then(Startup(kNoQuickTime), {kOpenApplication})},
        {"InstalledVersionAsRequiredInstallsNothing",
         OwnFile("6.5", "Installers/Setup.exe"),
         kQuickTime65,
         {},
         {},
         everything,
         Then(Startup(kQuickTime65), {kOpenApplication})},
        {"NewerVersionAsksToUpdateFromTheLocalInstaller",
         OwnFile("7.0", "Installers/Setup.exe"),
         kQuickTime65,
         kQuickTime70,
         {kOk},
         everything,
         Then(Startup(kQuickTime65),
              Then({"prompt OK/Cancel: " TEXT_UPDATE_QT}, Then(afterUpdate, {kOpenApplication})))},
        {"NewerVersionAsksToUpdateFromTheWebAndEnds",
         OwnFile("7.0", kWebPage),
         kQuickTime65,
         {},
         {kOk},
         everything,
         Then(Startup(kQuickTime65),
              {"prompt OK/Cancel: " TEXT_UPDATE_QT_WEB, std::string("shell open ") + kWebPage})},
        {"MissingQuickTimeAsksToInstallFromTheWeb",
         OwnFile("7.0", kWebPage),
         kNoQuickTime,
         {},
         {kOk},
         everything,
         Then(Startup(kNoQuickTime),
              {"prompt OK/Cancel: " TEXT_INSTALL_QT_WEB, std::string("shell open ") + kWebPage})},
        {"InstallerLeavingQuickTimeTooOldShowsTheInstallError",
         OwnFile("7.0", "Installers/Setup.exe"),
         kNoQuickTime,
         kQuickTime65,
         {kOk},
         everything,
         Then(Startup(kNoQuickTime),
              {"prompt OK/Cancel: " TEXT_INSTALL_QT, kRunInstaller[0], kRunInstaller[1], kRunInstaller[2],
               "QuickTime initialize -> 0", "QuickTime version -> 0x06508000", "QuickTime terminate",
               "error box: " TEXT_QUICKTIME_INSTALL_FAILED})},
        {"QuickTimeStillFailingAfterTheInstallerShowsTheInstallError",
         OwnFile("7.0", "Installers/Setup.exe"),
         kNoQuickTime,
         {},
         {kOk},
         everything,
         Then(Startup(kNoQuickTime),
              {"prompt OK/Cancel: " TEXT_INSTALL_QT, kRunInstaller[0], kRunInstaller[1], kRunInstaller[2],
               "QuickTime initialize -> -2093", "error box: " TEXT_QUICKTIME_INSTALL_FAILED})},
        {"DeclinedLocalInstallStillOpensTheApplication",
         OwnFile("7.0", "Installers/Setup.exe"),
         kQuickTime65,
         {},
         {kCancel},
         everything,
         Then(Startup(kQuickTime65), {"prompt OK/Cancel: " TEXT_UPDATE_QT, kOpenApplication})},
        {"DeclinedWebInstallOpensNothing",
         OwnFile("7.0", kWebPage),
         kQuickTime65,
         {},
         {kCancel},
         everything,
         Then(Startup(kQuickTime65), {"prompt OK/Cancel: " TEXT_UPDATE_QT_WEB})},
        {"MissingLocalInstallerShowsPromptFiveAndEnds",
         OwnFile("7.0", "Installers/Setup.exe"),
         kQuickTime65,
         {},
         {kOk},
         {kApplication},
         Then(Startup(kQuickTime65),
              {"prompt OK/Cancel: " TEXT_UPDATE_QT, std::string("start ") + kInstaller + " (not found)",
               "prompt OK: " TEXT_QT_INSTALLER_NOT_FOUND})},
        {"WebPageThatCannotOpenShowsPromptFive",
         OwnFile("7.0", kWebPage),
         kQuickTime65,
         {},
         {kOk},
         {kApplication},
         Then(Startup(kQuickTime65), {"prompt OK/Cancel: " TEXT_UPDATE_QT_WEB,
                                      std::string("shell open ") + kWebPage + " (not found)",
                                      "prompt OK: " TEXT_QT_INSTALLER_NOT_FOUND})},
        {"MissingApplicationShowsPromptSixAndNoErrorBox",
         OwnFile("6.5", "Installers/Setup.exe"),
         kQuickTime65,
         {},
         {},
         {},
         Then(Startup(kQuickTime65),
              {kOpenApplication + " (not found)", "prompt OK: " TEXT_APPLICATION_NOT_FOUND})},
        {"HiddenPromptIsAcceptedWithoutABox",
         OwnFile("7.0", "Installers/Setup.exe",
                 "<Message is=\"UpdateQT\"><Data show=\"false\"/></Message>\n"),
         kQuickTime65,
         kQuickTime70,
         {},
         everything,
         Then(Startup(kQuickTime65), Then(afterUpdate, {kOpenApplication}))},
        {"HiddenPromptSixIsShownAllTheSame",
         OwnFile("6.5", "Installers/Setup.exe",
                 "<Message is=\"ApplicationNotFound\"><Data show=\"false\"/></Message>\n"),
         kQuickTime65,
         {},
         {},
         {},
         Then(Startup(kQuickTime65),
              {kOpenApplication + " (not found)", "prompt OK: " TEXT_APPLICATION_NOT_FOUND})},
        {"ConfiguredPromptTextIsShown",
         OwnFile("7.0", "Installers/Setup.exe",
                 "<Message is=\"UpdateQT\"><Data text=\"Update now?\"/></Message>\n"),
         kQuickTime65,
         {},
         {kCancel},
         everything,
         Then(Startup(kQuickTime65), {"prompt OK/Cancel: Update now?", kOpenApplication})},
        // Kept as designed: versions compare signed, so one past 0x7FFFFFFF asks for nothing.
        {"RequiredVersionPastTheSignBitAsksForNothing",
         OwnFile("80", "Installers/Setup.exe"),
         kQuickTime65,
         {},
         {},
         everything,
         Then(Startup(kQuickTime65), {kOpenApplication})},
        {"MalformedXMLShowsTheParserMessage",
         "<Launcher><Target></Launcher>",
         kQuickTime65,
         {},
         {},
         everything,
         Then(Startup(kQuickTime65), {"error box: " TEXT_XML_ERROR "mismatched tag"})},
    };
}

// GoogleTest finds this through the namespace of RunCase, so it has to stay beside the struct.
// Failures then show the case's name instead of a dump of the whole value.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(LauncherRun, RecordsTheExpectedCalls) {
    const RunCase& c = GetParam();
    // Declared before the launcher, so it outlives it. The launcher must work on this very object,
    // since the record and the remaining answers are read from it afterwards.
    RecordingPlatform platform;
    platform.files[kOwnFile] = c.configuration;
    platform.quickTime = c.quickTime;
    platform.quickTimeAfterInstaller = c.afterInstaller;
    platform.answers = c.answers;
    platform.programs = c.programs;

    Launcher launcher(platform);
    // Run returns 0 even in the cases that end in an error box; the box is the only sign of
    // failure, so the record has to be checked too.
    EXPECT_EQ(launcher.Run(), 0);
    // Compares the whole list, so an extra, missing or reordered call fails the case.
    EXPECT_EQ(platform.record, c.expected);
    EXPECT_EQ(launcher.config().applicationPath[0], '\0') << "the configuration is cleared at the end";
    EXPECT_TRUE(platform.answers.empty()) << "every scripted answer was asked for";
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherRun, ::testing::ValuesIn(RunCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// No file is registered, so the launcher's own file and then the project document in the data
// folder both fail to open. The last two lines of the record are that second attempt and the box.
TEST(LauncherRunFailures, NoConfigurationAndNoProjectShowsFileErrorMinus43) {
    RecordingPlatform platform;
    Launcher launcher(platform);
    launcher.Run();
    EXPECT_EQ(platform.record.back(), "error box: " TEXT_FILE_ERROR "-43");
    // With at, a record of a single line makes the index wrap and throws, which fails the test
    // instead of reading outside the vector.
    EXPECT_EQ(platform.record.at(platform.record.size() - 2),
              "read C:\\Disc\\Project Data\\Project.xp (not found)");
}

TEST(LauncherRunFailures, AnExceptionWithoutACodeShowsProgramErrorAlone) {
    RecordingPlatform platform;
    // The failure comes from asking for the module's path and carries no code, so the box shows
    // the same text as code 2, with no number after it.
    platform.modulePathThrows = true;
    Launcher launcher(platform);
    launcher.Run();
    EXPECT_EQ(platform.record.back(), "error box: " TEXT_PROGRAM_ERROR);
}

// The error box's text for each code, row by row; 0 shows no box at all.
struct ErrorCase {
    std::int32_t code;
    const char* text; // null: no box
};

class ShowLauncherErrorTable : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ShowLauncherErrorTable, ChoosesTheTextByCode) {
    const ErrorCase& c = GetParam();
    RecordingPlatform platform;
    Launcher launcher(platform);
    // Called directly, without Run, so the record can hold nothing but the box itself.
    launcher.ShowLauncherError(c.code);
    if (c.text == nullptr) {
        EXPECT_TRUE(platform.record.empty());
    } else {
        // A list of one entry: exactly one box and no other call.
        EXPECT_EQ(platform.record, std::vector<std::string>{std::string("error box: ") + c.text});
    }
}

// Codes 1, 2 and 4 show their text alone; the other nonzero codes here have the number appended.
// The rows sit on both sides of each boundary: -33 and -61 are file errors while -32 and -62 are
// not, -120 and -124 are while -119 and -125 are not, and -50 is a program error between two file
// errors. Code 3 is absent because its text depends on an earlier read. The lowest value is
// written as a subtraction because 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Codes, ShowLauncherErrorTable,
    ::testing::Values(ErrorCase{0, nullptr}, ErrorCase{1, TEXT_FILE_ERROR}, ErrorCase{2, TEXT_PROGRAM_ERROR},
                      ErrorCase{4, TEXT_QUICKTIME_INSTALL_FAILED}, ErrorCase{-33, TEXT_FILE_ERROR "-33"},
                      ErrorCase{-43, TEXT_FILE_ERROR "-43"}, ErrorCase{-49, TEXT_FILE_ERROR "-49"},
                      ErrorCase{-50, TEXT_PROGRAM_ERROR "-50"}, ErrorCase{-51, TEXT_FILE_ERROR "-51"},
                      ErrorCase{-61, TEXT_FILE_ERROR "-61"}, ErrorCase{-32, TEXT_PROGRAM_ERROR "-32"},
                      ErrorCase{-62, TEXT_PROGRAM_ERROR "-62"}, ErrorCase{-119, TEXT_PROGRAM_ERROR "-119"},
                      ErrorCase{-120, TEXT_FILE_ERROR "-120"}, ErrorCase{-124, TEXT_FILE_ERROR "-124"},
                      ErrorCase{-125, TEXT_PROGRAM_ERROR "-125"}, ErrorCase{5, TEXT_PROGRAM_ERROR "5"},
                      ErrorCase{-2147483647 - 1, TEXT_PROGRAM_ERROR "-2147483648"}));

TEST(ShowLauncherErrorXML, AppendsTheParserMessageKeptByTheFailedRead) {
    RecordingPlatform platform;
    // Well-formed apart from an entity that nothing declares, which makes the parser fail with its
    // own message.
    platform.files[kOwnFile] = "<Launcher>&undefined;</Launcher>";
    Launcher launcher(platform);
    EXPECT_THROW(launcher.ReadLauncherConfig(), LauncherError);
    // Drops the lines recorded while reading, so that only the box is compared below.
    platform.record.clear();
    // Code 3 says only that the XML was bad; the detail comes from the read that failed above, so
    // the same launcher has to be asked.
    launcher.ShowLauncherError(3);
    EXPECT_EQ(platform.record, std::vector<std::string>{"error box: " TEXT_XML_ERROR "undefined entity"});
}

TEST(ShowLauncherErrorText, AnEmptyStringTableShowsNoBox) {
    RecordingPlatform platform;
    // Code 1 normally shows TEXT_FILE_ERROR, so the missing box can only come from the emptied
    // table: with no text to show, the launcher stays silent rather than opening a blank box.
    platform.strings.clear();
    Launcher launcher(platform);
    launcher.ShowLauncherError(1);
    EXPECT_TRUE(platform.record.empty());
}

} // namespace
} // namespace launcher::testing
