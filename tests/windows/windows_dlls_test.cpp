// The i686 Windows DLLs as they ship, read with mingw's objdump: 32-bit PE files whose
// exports are exactly their interface's names and whose imports are the system's DLLs and
// the one GCC runtime copied beside them.
#include "process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using launcher::testing::ProgramRun;
using launcher::testing::RunProgram;

const fs::path kDlls = WINDOWS_DLLS;

// objdump's private headers of a file: format, imports and exports.
std::string PrivateHeaders(const fs::path& file) {
    ProgramRun run = RunProgram({WINDOWS_OBJDUMP, "-p", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

// The names in the export table ("[   0] OS_Array_Allocate").
std::set<std::string> ExportedNames(const std::string& headers) {
    std::set<std::string> names;
    const std::size_t table = headers.find("[Ordinal/Name Pointer] Table");
    if (table == std::string::npos) return names;
    std::istringstream lines(headers.substr(table));
    std::string line;
    std::getline(lines, line);
    const std::regex row(R"(^\s*\[\s*\d+\]\s+(\S+)\s*$)");
    std::smatch match;
    while (std::getline(lines, line) && std::regex_match(line, match, row)) names.insert(match[1]);
    return names;
}

// The DLLs a file imports from.
std::set<std::string> ImportedDlls(const std::string& headers) {
    std::set<std::string> dlls;
    const std::regex row(R"(DLL Name: (\S+))");
    for (auto it = std::sregex_iterator(headers.begin(), headers.end(), row); it != std::sregex_iterator(); ++it)
        dlls.insert((*it)[1]);
    return dlls;
}

// The functions a header declares with the given export macro.
std::set<std::string> DeclaredExports(const fs::path& header, const std::string& macro) {
    std::ifstream file(header);
    std::set<std::string> names;
    const std::regex declaration("^" + macro + R"(\s.*?\b(OS_\w+)\()");
    std::smatch match;
    for (std::string line; std::getline(file, line);)
        if (std::regex_search(line, match, declaration)) names.insert(match[1]);
    return names;
}

const std::set<std::string> kGccRuntime = {"libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll"};

TEST(WindowsDlls, PlatcoreExportsTheOSInterfaceByName) {
    const std::string headers = PrivateHeaders(kDlls / "Platcore.dll");
    EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << "not a PE32 file";
    const std::set<std::string> declared = DeclaredExports(PLATCORE_HEADER, "PLATCORE_EXPORT");
    ASSERT_GT(declared.size(), 26u);
    EXPECT_EQ(ExportedNames(headers), declared);
}

// The names of a .def file's EXPORTS section.
std::set<std::string> DefinitionExports(const fs::path& file) {
    std::ifstream lines(file);
    std::set<std::string> names;
    bool inExports = false;
    const std::regex row(R"(^\s+(\w+)\s*$)");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("EXPORTS")) inExports = true;
        else if (inExports && std::regex_match(line, match, row)) names.insert(match[1]);
    }
    return names;
}

TEST(WindowsDlls, LibqelExportsTheKernelsCInterfaceUndecorated) {
    const std::string headers = PrivateHeaders(kDlls / "libqel.dll");
    EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << "not a PE32 file";
    const std::set<std::string> exported = ExportedNames(headers);
    EXPECT_EQ(exported, DefinitionExports(LIBQEL_DEFINITION));
    // What a host and a plug-in call: running the main module, sends, raises, the kernel's
    // globals. No stdcall decoration (@n) and no C++ name.
    for (const char* name : {"fqRunMain", "fqJump", "fqCall", "fqCallNative", "gqKernel", "gqKernelBase"})
        EXPECT_TRUE(exported.contains(name)) << name;
    for (const std::string& name : exported) {
        EXPECT_EQ(name.find('@'), std::string::npos) << name;
        EXPECT_FALSE(name.starts_with("_Z")) << name;
    }
    ASSERT_TRUE(fs::exists(kDlls / "KERNEL.qel")) << "KERNEL.qel is not beside libqel.dll";
}

TEST(WindowsDlls, ImportOnlyTheSystemAndOneSharedGccRuntime) {
    const std::set<std::string> system = {"KERNEL32.dll", "msvcrt.dll"};
    for (const char* dll : {"Platcore.dll", "libqel.dll"}) {
        SCOPED_TRACE(dll);
        const std::set<std::string> imports = ImportedDlls(PrivateHeaders(kDlls / dll));
        for (const std::string& imported : imports)
            EXPECT_TRUE(system.contains(imported) || kGccRuntime.contains(imported)) << imported;
        // The C++ runtime is shared, not linked in: an exception can cross the DLLs.
        EXPECT_TRUE(imports.contains("libstdc++-6.dll"));
        EXPECT_TRUE(imports.contains("libgcc_s_dw2-1.dll"));
    }
    for (const std::string& runtime : kGccRuntime) {
        SCOPED_TRACE(runtime);
        ASSERT_TRUE(fs::exists(kDlls / runtime)) << "not copied beside the DLLs";
        EXPECT_NE(PrivateHeaders(kDlls / runtime).find("file format pei-i386"), std::string::npos);
    }
}

} // namespace
