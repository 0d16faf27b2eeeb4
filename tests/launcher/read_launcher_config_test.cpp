// Reading the configuration: the launcher's own file, the project's launch record as the
// fallback, the parse in 4096-byte blocks, and the errors -43 and 3.
#include "launcher.h"
#include "launcher_strings.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

#include <functional>

namespace launcher::testing {
namespace {

// Feeds configuration documents to a Launcher through a RecordingPlatform and compares the
// resulting config, error or reads with what is expected. The table in ConfigCases pairs documents
// with a check, and the parameterised test places them at the two paths below before reading. The
// remaining tests build their own platform for failures, block boundaries and name derivation. The
// paths follow from the platform's default module path, C:\Disc\Project.exe, so changing that
// default means changing them too.
constexpr const char* kOwnFile = "C:\\Disc\\Project.xml";
constexpr const char* kProjectFile = "C:\\Disc\\Project Data\\Project.xp";

// The body goes in unescaped and must be well-formed XML. The version 1.0 written here is what the
// first case expects back as fileVersion 0x100.
std::string LauncherFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Launcher version=\"1.0\">\n" + body +
           "</Launcher>\n";
}

// A project document in the project's XML form, the launch record among its other data.
std::string Project(const std::string& launchFields) {
    // The Mac installer field follows launchFields in every project, so a reader that took any
    // installer string would overwrite the Win_QTInstaller value that the cases expect.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qel>\n"
           "<module is=\"Project\"/>\n<object is=\"oProject\"/>\n"
           "<record is=\"cProject\">\n"
           "<field is=\"Name\"><string is=\"Project\"/></field>\n"
           "<field is=\"Sizes\"><array><integer is=\"640\"/><integer is=\"480\"/></array></field>\n"
           "<field is=\"Launcher\">\n<record is=\"cLauncherConfiguration\">\n" +
           launchFields +
           "<field is=\"MacOS9_QTInstaller\"><string is=\"QuickTime Installer\"/></field>\n"
           "</record>\n</field>\n</record>\n</qel>\n";
}

std::string Field(const std::string& name, const std::string& element, const std::string& value) {
    // Field("Win_QTVersion", "string", "7.0") gives <field is="Win_QTVersion"><string
    // is="7.0"/></field> and a line break. Nothing is escaped, so a value must not contain quotes,
    // '<' or a bare '&'.
    return "<field is=\"" + name + "\"><" + element + " is=\"" + value + "\"/></field>\n";
}

struct ConfigCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    std::string ownFile;     // empty: none
    std::string projectFile; // empty: none
    std::function<void(const LauncherConfig&)> check;
};

void ExpectDefaultPrompts(const LauncherConfig& config) {
    // The order is that of the prompt slots: slot n sits at index n - 1 here and in
    // config.prompts. The list must have an entry for each slot up to kPromptCount, or the loop
    // reads past its end.
    const char* defaults[] = {TEXT_INSTALL_QT,
                              TEXT_UPDATE_QT,
                              TEXT_INSTALL_QT_WEB,
                              TEXT_UPDATE_QT_WEB,
                              TEXT_QT_INSTALLER_NOT_FOUND,
                              TEXT_APPLICATION_NOT_FOUND};
    for (int slot = 1; slot <= kPromptCount; ++slot) {
        EXPECT_STREQ(config.prompts[slot - 1].text, defaults[slot - 1]) << "slot " << slot;
        EXPECT_EQ(config.prompts[slot - 1].show, 1) << "slot " << slot;
    }
}

std::vector<ConfigCase> ConfigCases() {
    const std::string windowsTarget = "<Target system=\"Win32\">\n"
                                      "<Application extension=\"qp\" mimetype=\"application/x-ostrel\" "
                                      "path=\"Player/Player.exe\"/>\n"
                                      "<QuickTimeInstaller path=\"Installers/Setup.exe\" version=\"7.0\"/>\n"
                                      "</Target>\n";
    return {
        {"WindowsTargetGivesApplicationAndInstaller", LauncherFile(windowsTarget), "",
         [](const LauncherConfig& c) {
             // The path in the file is relative to the folder of the configuration file, and its
             // forward slash comes back as a backslash.
             EXPECT_STREQ(c.applicationPath, "C:\\Disc\\Player\\Player.exe");
             EXPECT_STREQ(c.extension, "qp");
             EXPECT_STREQ(c.mimeType, "application/x-ostrel");
             EXPECT_STREQ(c.installerPath, "C:\\Disc\\Installers\\Setup.exe");
             EXPECT_FALSE(c.installerIsURL);
             // The major number fills the top byte and the minor number the next four bits, above
             // a fixed 0x8000: 7.0 gives 0x07008000, and 6.5 gives 0x06508000.
             EXPECT_EQ(c.requiredVersion, 0x07008000);
             EXPECT_EQ(c.fileVersion, 0x100u);
             EXPECT_STREQ(c.configPath, kOwnFile);
             EXPECT_STREQ(c.launcherName, "Project");
             EXPECT_FALSE(c.inWin32Target) << "the target's end closes it";
             ExpectDefaultPrompts(c);
         }},
        {"MacOSTargetIsIgnored",
         LauncherFile("<Target system=\"MacOS\"><Application path=\"Player.app\"/>"
                      "<QTInstaller path=\"Installers/QuickTime.pkg\" version=\"7.0\"/></Target>\n"),
         "",
         [](const LauncherConfig& c) {
             EXPECT_STREQ(c.applicationPath, "");
             EXPECT_STREQ(c.installerPath, "");
             // Zero stands for no required version; the 7.0 in the skipped target must not leak
             // through.
             EXPECT_EQ(c.requiredVersion, 0);
         }},
        {"TargetWithoutSystemApplies", LauncherFile("<Target><Application path=\"Player.exe\"/></Target>\n"),
         "", [](const LauncherConfig& c) { EXPECT_STREQ(c.applicationPath, "C:\\Disc\\Player.exe"); }},
        {"NoTargetReadsNoApplicationOrInstaller",
         LauncherFile(
             "<Application path=\"Player.exe\"/><QTInstaller path=\"Setup.exe\" version=\"7.0\"/>\n"),
         "",
         [](const LauncherConfig& c) {
             // The same elements inside a target would be taken, so it is the missing Target that
             // keeps these fields empty.
             EXPECT_STREQ(c.applicationPath, "");
             EXPECT_STREQ(c.installerPath, "");
             EXPECT_EQ(c.requiredVersion, 0);
         }},
        {"ElementsAfterTheTargetEndAreIgnored",
         LauncherFile("<Target system=\"Win32\"/><Application path=\"Player.exe\"/>\n"), "",
         [](const LauncherConfig& c) { EXPECT_STREQ(c.applicationPath, ""); }},
        {"LaterWindowsTargetStartsAfresh",
         LauncherFile("<Target system=\"Win32\"><Application path=\"Old.exe\"/>"
                      "<QTInstaller path=\"http://example.com/qt\" version=\"6.0\"/></Target>\n"
                      "<Target system=\"Win32\"><Application path=\"New.exe\"/></Target>\n"),
         "",
         [](const LauncherConfig& c) {
             EXPECT_STREQ(c.applicationPath, "C:\\Disc\\New.exe");
             // The second target names no installer, so the path, the URL flag and the version
             // left by the first must all be cleared, not just the application replaced.
             EXPECT_STREQ(c.installerPath, "");
             EXPECT_FALSE(c.installerIsURL);
             EXPECT_EQ(c.requiredVersion, 0);
         }},
        {"WebInstallerIsKept",
         LauncherFile(
             "<Target system=\"Win32\"><QTInstaller path=\"http://www.example.com/qt/\" version=\"6.5\"/>"
             "</Target>\n"),
         "",
         [](const LauncherConfig& c) {
             // A web address is stored as written: no folder is put in front and its slashes are
             // not turned round, unlike a file path.
             EXPECT_STREQ(c.installerPath, "http://www.example.com/qt/");
             EXPECT_TRUE(c.installerIsURL);
             EXPECT_EQ(c.requiredVersion, 0x06508000);
         }},
        {"MessagesSetTextAndShowFlags",
         LauncherFile(
             "<Message is=\"InstallQT\"><Data show=\"false\" text=\"Install it?\"/></Message>\n"
             "<Message is=\"UpdateQTWeb\"><Data show=\"no\"/></Message>\n"
             "<Message is=\"QTInstallerNotFound\"><Data show=\"false\" text=\"No installer.\"/></Message>\n"
             "<Message is=\"ApplicationNotFound\"><Data show=\"false\"/></Message>\n"),
         "",
         [](const LauncherConfig& c) {
             // Message names select slots: InstallQT is slot 1 (index 0), UpdateQTWeb slot 4
             // (index 3), QTInstallerNotFound slot 5 and ApplicationNotFound slot 6.
             EXPECT_EQ(c.prompts[0].show, 0);
             EXPECT_STREQ(c.prompts[0].text, "Install it?");
             EXPECT_EQ(c.prompts[3].show, 1) << "only \"false\" hides a prompt";
             EXPECT_EQ(c.prompts[4].show, 1) << "prompt 5 is always shown";
             // The text of an always-shown prompt can still be replaced; just its show flag is
             // ignored.
             EXPECT_STREQ(c.prompts[4].text, "No installer.");
             EXPECT_EQ(c.prompts[5].show, 1) << "prompt 6 is always shown";
         }},
        {"UnknownMessageChangesNothing",
         LauncherFile(
             "<Message is=\"UpdateQT\"/><Message is=\"InstallQuickTime\"><Data show=\"false\" text=\"x\"/>"
             "</Message>\n<Message><Data text=\"y\"/></Message>\n"),
         "", ExpectDefaultPrompts},
        {"LongPromptIsCutTo255Bytes",
         LauncherFile("<Message is=\"UpdateQT\"><Data text=\"" + std::string(300, 'q') + "\"/></Message>\n"),
         "",
         [](const LauncherConfig& c) { EXPECT_EQ(std::string(c.prompts[1].text), std::string(255, 'q')); }},
        {"OwnFileWinsOverTheProject", LauncherFile(""), Project(Field("Win_QTVersion", "string", "7.0")),
         [](const LauncherConfig& c) {
             // The own file has an empty body while the project asks for 7.0. Zero here shows that
             // the two files are not merged: once the own file is found, the project contributes
             // nothing.
             EXPECT_EQ(c.requiredVersion, 0);
             EXPECT_STREQ(c.configPath, kOwnFile);
             EXPECT_STREQ(c.applicationPath, "");
         }},
        {"ProjectRecordGivesVersionInstallerAndPrompts", "",
         Project(Field("Win_QTVersion", "string", "7.0") +
                 Field("Win_QTInstaller", "string", "Setup/QuickTime.exe") +
                 Field("InstallQTShow", "boolean", "false") +
                 Field("UpdateQTText", "string", "Update QuickTime?") +
                 Field("InstallQTWebText", "string", "Visit the web site?") +
                 Field("UpdateQTWebShow", "boolean", "true")),
         [](const LauncherConfig& c) {
             EXPECT_EQ(c.requiredVersion, 0x07008000);
             // Relative paths start from the folder of the file that was read, here Project Data,
             // not from the launcher's folder.
             EXPECT_STREQ(c.installerPath, "C:\\Disc\\Project Data\\Setup\\QuickTime.exe");
             EXPECT_FALSE(c.installerIsURL);
             // The record names no application, so the path comes from the project file itself:
             // Project.xp becomes Project.exe in the same folder.
             EXPECT_STREQ(c.applicationPath, "C:\\Disc\\Project Data\\Project.exe");
             EXPECT_STREQ(c.configPath, kProjectFile);
             EXPECT_EQ(c.prompts[0].show, 0);
             // Show and text are separate fields: hiding prompt 1 leaves its default text, and
             // giving prompt 2 a text needs no show field.
             EXPECT_STREQ(c.prompts[0].text, TEXT_INSTALL_QT);
             EXPECT_STREQ(c.prompts[1].text, "Update QuickTime?");
             EXPECT_STREQ(c.prompts[2].text, "Visit the web site?");
             EXPECT_EQ(c.prompts[3].show, 1);
             // The parser's position flags must all be down again once the record has closed; one
             // left up would let later fields be read as launch settings.
             EXPECT_FALSE(c.inRecord || c.inVersionField || c.inInstallerField);
         }},
        {"ProjectRecordWithoutVersionRequiresNone", "",
         Project(Field("Win_QTInstaller", "string", "http://qt/")),
         [](const LauncherConfig& c) {
             // A missing version leaves zero even though an installer is given, and the
             // application path is still derived.
             EXPECT_EQ(c.requiredVersion, 0);
             EXPECT_TRUE(c.installerIsURL);
             EXPECT_STREQ(c.applicationPath, "C:\\Disc\\Project Data\\Project.exe");
         }},
        {"FieldsOutsideTheLaunchRecordAreIgnored", "",
         "<qel><record is=\"cOther\">" + Field("Win_QTVersion", "string", "7.0") +
             Field("UpdateQTText", "string", "Other") + "</record>" +
             Field("Win_QTVersion", "string", "7.0") + "</qel>",
         [](const LauncherConfig& c) {
             // The document holds the version field twice, once in a record of another kind and
             // once outside any record; neither may count.
             EXPECT_EQ(c.requiredVersion, 0);
             ExpectDefaultPrompts(c);
         }},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in ConfigCase's namespace.
// Without it, failures would print the raw bytes of the case.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ReadConfig, FillsTheRecord) {
    const ConfigCase& c = GetParam();
    RecordingPlatform platform;
    // An initialise result of 0 and version 6.5; the version must reach installedVersion whatever
    // the configuration file says.
    platform.quickTime = {0, 0x06508000};
    // An empty string leaves the path out of the map, so the file is missing rather than zero
    // bytes long. A file that exists but is empty is tried in the malformed XML test instead.
    if (!c.ownFile.empty()) platform.files[kOwnFile] = c.ownFile;
    if (!c.projectFile.empty()) platform.files[kProjectFile] = c.projectFile;
    Launcher launcher(platform);
    // A throw ends the test here, so the case's check never runs on a half-filled config.
    ASSERT_NO_THROW(launcher.ReadLauncherConfig());
    EXPECT_EQ(launcher.config().installedVersion, 0x06508000);
    c.check(launcher.config());
}

INSTANTIATE_TEST_SUITE_P(Forms, ReadConfig, ::testing::ValuesIn(ConfigCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Expects ReadLauncherConfig to raise code.
void ExpectReadFails(Launcher& launcher, std::int32_t code) {
    // An exception of another type is not caught and fails the test in GoogleTest. ADD_FAILURE
    // does not stop the caller, whose later expectations still run.
    try {
        launcher.ReadLauncherConfig();
        ADD_FAILURE() << "no error raised";
    } catch (const LauncherError& error) {
        EXPECT_EQ(error.code, code);
    }
}

TEST(ReadConfigFailures, NoOwnFileAndNoProjectRaisesMinus43) {
    RecordingPlatform platform;
    Launcher launcher(platform);
    ExpectReadFails(launcher, kFileNotFound);
    // The path is set for a file that was opened, so after two misses it stays empty.
    EXPECT_STREQ(launcher.config().configPath, "");
}

TEST(ReadConfigFailures, MalformedXMLRaises3WithTheParserMessage) {
    struct {
        const char* file;
        const char* message;
    } cases[] = {{"<Launcher><Target></Launcher>", "mismatched tag"},
                 {"<Launcher>", "no element found"},
                 {"", "no element found"},
                 {"<Launcher a='1' a='2'/>", "duplicate attribute"},
                 {"<Launcher>&nope;</Launcher>", "undefined entity"}};
    for (const auto& c : cases) {
        // Each document gets a new platform and launcher, so a message from the case before cannot
        // satisfy this one.
        RecordingPlatform platform;
        platform.files[kOwnFile] = c.file;
        Launcher launcher(platform);
        ExpectReadFails(launcher, kXMLError);
        EXPECT_STREQ(launcher.xmlMessage(), c.message) << c.file;
    }
}

// Files around the block size: the block boundary falls inside the element that matters, and
// a file of exactly one block ends with an empty final block.
TEST(ReadConfigBlocks, ParsesFilesLongerThanOneBlock) {
    const std::string target = "<Target system=\"Win32\"><Application path=\"Player.exe\"/></Target>\n";
    // The head ends inside an open comment that the tail closes, so the padding between them is
    // legal XML of any length.
    std::string head = "<?xml version=\"1.0\"?>\n<Launcher>\n<!--";
    std::string tail = "-->\n" + target + "</Launcher>\n";
    for (std::size_t size :
         {kBlockSize - 1, kBlockSize, kBlockSize + 1, 2 * kBlockSize, 3 * kBlockSize + 17}) {
        // Head and tail take 37 and 81 bytes, so a 4096-byte file needs 3978 x's. Sizes under 118
        // would wrap the unsigned subtraction. At 3 * 4096 + 17 bytes the last boundary splits
        // </Target> after "</Tar".
        std::string file = head + std::string(size - head.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(file.size(), size);
        RecordingPlatform platform;
        platform.files[kOwnFile] = file;
        Launcher launcher(platform);
        ASSERT_NO_THROW(launcher.ReadLauncherConfig()) << size;
        EXPECT_STREQ(launcher.config().applicationPath, "C:\\Disc\\Player.exe") << size;
    }
}

TEST(ReadConfigNames, DeriveFromTheLaunchersOwnFileName) {
    struct {
        const char* modulePath;
        const char* ownFile;
        const char* projectFile;
        const char* name;
    } cases[] = {
        {"D:\\My Project.exe", "D:\\My Project.xml", "D:\\My Project Data\\My Project.xp", "My Project"},
        {"D:\\Disc\\Show.v2.EXE", "D:\\Disc\\Show.v2.xml", "D:\\Disc\\Show.v2 Data\\Show.v2.xp", "Show.v2"},
        {"Launcher", "Launcher.xml", "Launcher Data\\Launcher.xp", "Launcher"}};
    for (const auto& c : cases) {
        RecordingPlatform platform;
        platform.modulePath = c.modulePath;
        Launcher launcher(platform);
        // No files are set up, so both lookups miss and both paths end up in the record.
        ExpectReadFails(launcher, kFileNotFound);
        std::vector<std::string> reads;
        for (const std::string& line : platform.record) {
            // The record also holds other calls, such as those to QuickTime; the prefix keeps just
            // the file reads, in order.
            if (line.starts_with("read ")) reads.push_back(line);
        }
        // Comparing the whole list checks the order too: own file first, then the project. Only
        // the last extension is dropped, so Show.v2.EXE gives Show.v2, and a bare Launcher gives
        // paths without a folder.
        EXPECT_EQ(reads, (std::vector<std::string>{std::string("read ") + c.ownFile + " (not found)",
                                                   std::string("read ") + c.projectFile + " (not found)"}));
        // The name is set even though the read failed.
        EXPECT_STREQ(launcher.config().launcherName, c.name);
    }
}

} // namespace
} // namespace launcher::testing
