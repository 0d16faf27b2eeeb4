// The i686 Windows DLLs as they ship, read with mingw's objdump: 32-bit PE files whose
// exports are exactly their interface's names and whose imports are the system's DLLs and
// the one GCC runtime copied beside them.
#include "engine_platform_services.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    while (std::getline(lines, line) && std::regex_match(line, match, row))
        names.insert(match[1]);
    return names;
}

// The DLLs a file imports from.
std::set<std::string> ImportedDlls(const std::string& headers) {
    std::set<std::string> dlls;
    const std::regex row(R"(DLL Name: (\S+))");
    for (auto it = std::sregex_iterator(headers.begin(), headers.end(), row); it != std::sregex_iterator();
         ++it)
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
        if (line.starts_with("EXPORTS"))
            inExports = true;
        else if (inExports && std::regex_match(line, match, row))
            names.insert(match[1]);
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

// Each exported name with its ordinal: the names of "[Ordinal/Name Pointer] Table" are
// listed by their index in the export address table, the ordinal less the table's base.
std::map<std::string, long> ExportedOrdinals(const std::string& headers) {
    std::map<std::string, long> ordinals;
    std::smatch match;
    long base = -1;
    if (std::regex_search(headers, match, std::regex(R"(Ordinal Base (\d+))"))) base = std::stol(match[1]);
    const std::size_t table = headers.find("[Ordinal/Name Pointer] Table");
    if (base < 0 || table == std::string::npos) return ordinals;
    std::istringstream lines(headers.substr(table));
    std::string line;
    std::getline(lines, line);
    const std::regex row(R"(^\s*\[\s*(\d+)\]\s+(\S+)\s*$)");
    while (std::getline(lines, line) && std::regex_match(line, match, row))
        ordinals[match[2]] = std::stol(match[1]) + base;
    return ordinals;
}

// The functions a file imports from one DLL ("\t31cf4\t   11  OS_Block_Free").
std::set<std::string> ImportedNames(const std::string& headers, const std::string& dll) {
    std::set<std::string> names;
    const std::size_t block = headers.find("DLL Name: " + dll + "\n");
    if (block == std::string::npos) return names;
    std::istringstream lines(headers.substr(block));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line); // the column titles
    const std::regex row(R"(^\s*[0-9a-f]+\s+\d+\s+(\w+)\s*$)");
    std::smatch match;
    while (std::getline(lines, line) && std::regex_match(line, match, row))
        names.insert(match[1]);
    return names;
}

// The sound engine's interface: its names in alphabetical order are its ordinals, 1 to 33.
const std::map<std::string, long> kMavoOrdinals = {{"Mavo_DeleteSoundChannel", 1},
                                                   {"Mavo_DoIdle", 2},
                                                   {"Mavo_FadeTo", 3},
                                                   {"Mavo_FreeUpUnusedMemory", 4},
                                                   {"Mavo_GetDuration", 5},
                                                   {"Mavo_GetRate", 6},
                                                   {"Mavo_GetTime", 7},
                                                   {"Mavo_GetVolume", 8},
                                                   {"Mavo_GetYourContext", 9},
                                                   {"Mavo_GoBy", 10},
                                                   {"Mavo_GoTo", 11},
                                                   {"Mavo_Info", 12},
                                                   {"Mavo_InitializeModule", 13},
                                                   {"Mavo_IsModuleInitialized", 14},
                                                   {"Mavo_Mixing", 15},
                                                   {"Mavo_NewSoundChannel", 16},
                                                   {"Mavo_Pause", 17},
                                                   {"Mavo_PushMediaDB", 18},
                                                   {"Mavo_PushURL", 19},
                                                   {"Mavo_RemoveURL", 20},
                                                   {"Mavo_RunTo", 21},
                                                   {"Mavo_SetAudioFormatHints", 22},
                                                   {"Mavo_SetCallBackFunctions", 23},
                                                   {"Mavo_SetLooping", 24},
                                                   {"Mavo_SetOpenOptions", 25},
                                                   {"Mavo_SetRate", 26},
                                                   {"Mavo_SetStreamingValues", 27},
                                                   {"Mavo_SetVolume", 28},
                                                   {"Mavo_SetYourContext", 29},
                                                   {"Mavo_Start", 30},
                                                   {"Mavo_Stop", 31},
                                                   {"Mavo_SupportURL", 32},
                                                   {"Mavo_TerminateModule", 33}};

TEST(WindowsDlls, SonariumExportsTheMavoInterfaceWithFixedOrdinals) {
    const std::string headers = PrivateHeaders(kDlls / "Sonarium.dll");
    EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << "not a PE32 file";
    const std::set<std::string> services(std::begin(kEnginePlatformServices),
                                         std::end(kEnginePlatformServices));
    ASSERT_EQ(services.size(), 26u);
    ASSERT_EQ(kMavoOrdinals.size(), 33u);
    // Exactly these names and ordinals: cdecl names carry no decoration.
    EXPECT_EQ(ExportedOrdinals(headers), kMavoOrdinals);
    // From Platcore.dll, the engine's platform services only, and some of them.
    const std::set<std::string> platform = ImportedNames(headers, "Platcore.dll");
    EXPECT_FALSE(platform.empty());
    for (const std::string& name : platform)
        EXPECT_TRUE(services.contains(name)) << name;
    // Nothing else of ours: the toolbox pieces are linked in.
    const std::set<std::string> allowed = {"KERNEL32.dll", "msvcrt.dll", "WINMM.DLL", "Platcore.dll"};
    for (const std::string& imported : ImportedDlls(headers))
        EXPECT_TRUE(allowed.contains(imported) || kGccRuntime.contains(imported)) << imported;
}

TEST(WindowsDlls, SonariumCarriesItsVersion) {
    ProgramRun run = RunProgram({WINDOWS_WINDRES, "-i", (kDlls / "Sonarium.dll").string(), "-O", "rc"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line :
         {"FILEVERSION 2, 0, 0, 0", "PRODUCTVERSION 2, 0, 0, 0", "VALUE \"FileVersion\", \"2.0 Alpha 2\"",
          "VALUE \"ProductVersion\", \"2.0 Alpha 2\"", "VALUE \"FileDescription\", \"Sonarium.dll\"",
          "VALUE \"InternalName\", \"Sonarium.dll\"", "VALUE \"OriginalFilename\", \"Sonarium.dll\"",
          "VALUE \"ProductName\", \"Sonarium.dll\""})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

// One resource of a compiled resource file (windres -O res): its numeric type or name as
// text ("#1" for a number) and its bytes. (windres writes no language here: objdump's
// resource directory tells it.)
struct CompiledResource {
    std::string type, name;
    std::string bytes;
};

// The resources of a .res file: each a header (data size, header size, type, name, then
// fields up to the header's size; little-endian, names as 0xFFFF and a number or as a
// NUL-ended UTF-16 string), then the data, padded to 4 bytes.
std::vector<CompiledResource> ReadCompiledResources(const std::string& file) {
    std::vector<CompiledResource> resources;
    const auto u16 = [&](std::size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1])
                                                                          << 8);
    };
    const auto u32 = [&](std::size_t at) { return uint32_t{u16(at)} | uint32_t{u16(at + 2)} << 16; };
    std::size_t at = 0;
    while (at + 8 <= file.size()) {
        const uint32_t dataSize = u32(at), headerSize = u32(at + 4);
        if (headerSize < 16 || at + headerSize + dataSize > file.size()) break;
        std::size_t field = at + 8;
        const auto readName = [&] {
            if (u16(field) == 0xFFFF) {
                field += 4;
                return "#" + std::to_string(u16(field - 2));
            }
            std::string text;
            for (; field + 2 <= at + headerSize && u16(field) != 0; field += 2)
                text += static_cast<char>(u16(field));
            field += 2;
            return text;
        };
        CompiledResource resource;
        resource.type = readName();
        resource.name = readName();
        resource.bytes = file.substr(at + headerSize, dataSize);
        resources.push_back(resource);
        at = (at + headerSize + dataSize + 3) & ~std::size_t{3};
    }
    return resources;
}

std::string FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WindowsDlls, RunChimeExportsItsDispatcherAndImportsTheKernelAndTheEngine) {
    const std::string headers = PrivateHeaders(kDlls / "RunChime.dll");
    EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << "not a PE32 file";
    EXPECT_EQ(ExportedNames(headers), std::set<std::string>{"RunChimeMain"});
    const std::set<std::string> imports = ImportedDlls(headers);
    const std::set<std::string> allowed = {"KERNEL32.dll", "msvcrt.dll", "libqel.dll", "Sonarium.dll"};
    for (const std::string& imported : imports)
        EXPECT_TRUE(allowed.contains(imported) || kGccRuntime.contains(imported)) << imported;
    // The kernel's C interface and the engine's, bound by name.
    const std::set<std::string> kernel = DefinitionExports(LIBQEL_DEFINITION);
    const std::set<std::string> fromKernel = ImportedNames(headers, "libqel.dll");
    EXPECT_TRUE(fromKernel.contains("fqJump"));
    for (const std::string& name : fromKernel)
        EXPECT_TRUE(kernel.contains(name)) << name;
    const std::set<std::string> engine = ImportedNames(headers, "Sonarium.dll");
    for (const char* name : {"Mavo_InitializeModule", "Mavo_PushURL", "Mavo_SetRate", "Mavo_DoIdle"})
        EXPECT_TRUE(engine.contains(name)) << name;
    for (const std::string& name : engine)
        EXPECT_TRUE(kMavoOrdinals.contains(name)) << name;
}

// The DLL carries the compiled RunChime module its identifiers were generated with: the
// host build's RunChime.qel, byte for byte, as resource QEL4 1 in US English.
TEST(WindowsDlls, RunChimeCarriesTheModuleOfItsStub) {
    const fs::path compiled = fs::path(::testing::TempDir()) / "RunChime.res";
    ProgramRun run = RunProgram(
        {WINDOWS_WINDRES, "-i", (kDlls / "RunChime.dll").string(), "-O", "res", "-o", compiled.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<CompiledResource> resources = ReadCompiledResources(FileBytes(compiled));
    const CompiledResource* module = nullptr;
    for (const CompiledResource& resource : resources)
        if (resource.type == "QEL4") module = &resource;
    ASSERT_NE(module, nullptr) << resources.size() << " resources, no QEL4";
    EXPECT_EQ(module->name, "#1");
    // The resource directory: type QEL4, id 1, one language, 0x409 (1033).
    const std::string headers = PrivateHeaders(kDlls / "RunChime.dll");
    EXPECT_TRUE(
        std::regex_search(headers, std::regex(R"(: QEL4, Value[^\n]*\n[^\n]*\n\s*\d+\s+Entry: ID: 0x000001,)"
                                              R"([^\n]*\n[^\n]*IDs: 1\n\s*\d+\s+Entry: ID: 0x000409,)")))
        << headers;
    ASSERT_TRUE(module->bytes.starts_with("Q401"));
    EXPECT_EQ(module->bytes, FileBytes(RUNCHIME_MODULE));
    fs::remove(compiled);
}

} // namespace
