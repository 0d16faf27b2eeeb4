// The shipping Launcher.exe as built: a 32-bit Windows GUI program that needs only the
// system's DLLs, exports expat's XML_ functions, and carries its string table in US English.
// Read with mingw's objdump and windres; the paths come from the build (CMake definitions).
#include "launcher_strings.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace launcher::testing {
namespace {

std::string Dump(const std::vector<std::string>& arguments) {
    ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

std::string PrivateHeaders() {
    return Dump({LAUNCHER_OBJDUMP, "-p", LAUNCHER_EXE});
}

// Lines of text between the line that contains start and the next empty line.
std::vector<std::string> Section(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    bool inside = false;
    for (std::string line; std::getline(input, line);) {
        if (inside && line.empty()) break;
        if (inside) lines.push_back(line);
        if (line.find(start) != std::string::npos) inside = true;
    }
    return lines;
}

TEST(LauncherExe, IsA32BitWindowsGUIProgram) {
    std::string headers = PrivateHeaders();
    EXPECT_NE(headers.find("file format pei-i386"), std::string::npos);
    EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos);
}

// The export table names exactly the functions of the expat build: every function of
// expat's own export list, less the attribute-information one that expat builds only on request.
TEST(LauncherExe, ExportsExactlyExpatsFunctions) {
    std::set<std::string> exported;
    std::regex exportLine(R"(^\s*\[\s*\d+\]\s+(\S+)$)");
    for (const std::string& line : Section(PrivateHeaders(), "[Ordinal/Name Pointer] Table")) {
        std::smatch match;
        if (std::regex_match(line, match, exportLine)) exported.insert(match[1]);
    }

    std::set<std::string> expected;
    std::ifstream definitions(EXPAT_DEF_FILE);
    ASSERT_TRUE(definitions) << EXPAT_DEF_FILE;
    std::regex definitionLine(R"(^\s*(@_EXPAT_COMMENT_DTD@\s*)?(XML_\w+)\s+@\d+)");
    for (std::string line; std::getline(definitions, line);) {
        std::smatch match;
        if (std::regex_search(line, match, definitionLine)) expected.insert(match[2]);
    }
    ASSERT_GT(expected.size(), 60u);
    EXPECT_TRUE(expected.count("XML_ParserCreate") && expected.count("XML_SetElementHandler"));
    EXPECT_EQ(exported, expected);
}

TEST(LauncherExe, ImportsOnlySystemLibraries) {
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "shell32.dll", "msvcrt.dll"};
    std::regex dllLine(R"(DLL Name: (\S+))");
    std::string headers = PrivateHeaders();
    int imports = 0;
    for (std::sregex_iterator it(headers.begin(), headers.end(), dllLine), end; it != end; ++it, ++imports) {
        std::string name = (*it)[1];
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(system.count(name)) << "imports " << name;
    }
    EXPECT_GE(imports, 3);
}

// windres writes a string as the resource compiler reads it: a line break as \n.
std::string ResourceLine(int id, std::string text) {
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.replace(at, 1, "\\n");
    return "  " + std::to_string(id) + ", \"" + text + "\"";
}

TEST(LauncherExe, CarriesTheStringTableInUSEnglish) {
    std::string resources = Dump({LAUNCHER_WINDRES, "-i", LAUNCHER_EXE, "-O", "rc"});
    std::vector<std::string> lines;
    std::istringstream input(resources);
    for (std::string line; std::getline(input, line);) {
        if (line.starts_with("LANGUAGE ")) {
            EXPECT_EQ(line, "LANGUAGE 9, 1") << "language 1033";
        }
        if (std::regex_search(line, std::regex(R"(^  \d+, ")"))) lines.push_back(line);
    }
    std::vector<std::string> expected = {
        ResourceLine(IDS_FILE_ERROR, TEXT_FILE_ERROR),
        ResourceLine(IDS_PROGRAM_ERROR, TEXT_PROGRAM_ERROR),
        ResourceLine(IDS_XML_ERROR, TEXT_XML_ERROR),
        ResourceLine(IDS_QUICKTIME_INSTALL_FAILED, TEXT_QUICKTIME_INSTALL_FAILED),
        ResourceLine(IDS_PROMPT_BASE + 1, TEXT_INSTALL_QT),
        ResourceLine(IDS_PROMPT_BASE + 2, TEXT_UPDATE_QT),
        ResourceLine(IDS_PROMPT_BASE + 3, TEXT_INSTALL_QT_WEB),
        ResourceLine(IDS_PROMPT_BASE + 4, TEXT_UPDATE_QT_WEB),
        ResourceLine(IDS_PROMPT_BASE + 5, TEXT_QT_INSTALLER_NOT_FOUND),
        ResourceLine(IDS_PROMPT_BASE + 6, TEXT_APPLICATION_NOT_FOUND),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines.at(3),
              "  1004, \"The was a problem with the QuickTime installation or the installation was "
              "canceled.\\n\"");
}

} // namespace
} // namespace launcher::testing
