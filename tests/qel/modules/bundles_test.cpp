// Loading plug-ins and libraries: bundles with their natives, development-mode files,
// the search folders, refused names, and withdrawal of modules that fail to load.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "module_fixture.h"
#include "modules/bundles.h"
#include "qel/interpreter.h"
#include "stream_builder.h"

namespace qel::testing {
namespace {

// Replaces whatever is at path. Binary mode keeps the bytes as they are, and an empty vector gives
// an empty file.
void putFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the contents only; permission bits are not carried over. The target's folder must exist
// already.
void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A plug-in module: slot 0 a program calling native `selector`, slot 1 the object gSeed
// (INTEGER 41), and a class of its own; libraries as given.
std::vector<uint8_t> pluginBytes(uint16_t selector = 1, const std::vector<std::string>& libraries = {},
                                 const char* className = "cPlug") {
    CodeBuilder code;
    // The program does nothing but call the native and return, so its result is whatever the
    // native leaves.
    code.prologue(0, 0).paired(OP_NATIVE_LONG, selector).op(OP_RETURN);
    StreamBuilder s;
    // The header announces three slots: 0 the program, 1 the object, 2 the class. The sections
    // follow in a fixed order, and empty ones are still written with count 0.
    s.header(3).section(2, static_cast<uint32_t>(libraries.size()));
    for (const std::string& library : libraries)
        s.u1(3).longName(library);
    s.section(4, 0).section(6, 0).section(23, 0);
    s.section(21, 1).declaration(20, 1, 0, "Answer").raw(code.finish());
    // Section 10 comes twice, first to declare the class with its slot and name, then to define
    // it. Objects do the same below with section 18.
    s.section(8, 0).section(10, 1).declaration(11, 1, 2, className);
    s.section(10, 1).u1(11).u2(2).section(12, 0).section(14, 0).section(16, 0);
    s.section(18, 1).declaration(19, 1, 1, "gSeed").u1(41).s4(41);
    // The stream ends with the four bytes of gSeed's value. HalfReadLibraryIsWithdrawn cuts
    // exactly these off, so a change to the ending must keep that test in step.
    s.section(18, 1).u1(19).u2(1).u1(41).s4(41);
    return s.bytes;
}

// Gives each test a temporary folder of its own and points the loader's main and modules
// directories into it, so look-ups by name find only what the test put there. The modules
// subfolder is not created here; tests that use it make it first.
class Bundles : public ModuleFixture {
  protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        folder = ::testing::TempDir() + "qel-bundles-XXXXXX";
        // mkdtemp replaces the X's in place, so folder holds the real name from here on.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        resetLoader();
        std::strcpy(gqMainDirectory, (folder + "/").c_str());
        std::strcpy(gqModulesDirectory, (folder + "/modules").c_str());
    }
    void TearDown() override {
        resetLoader();
        // Bundles are closed before the base fixture ends and before the folder with their library
        // files is deleted.
        closeAllBundles();
        ModuleFixture::TearDown();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // <place>/<name>.bundle with the test plug-in's library as its natives.
    void makeBundle(const std::string& place, const std::string& name, const std::vector<uint8_t>& module) {
        // The folders are listed parent first because mkdir makes one level at a time; place
        // itself must exist. Folders already there do no harm, since mkdir's result is not looked
        // at.
        std::string root = place + "/" + name + ".bundle";
        for (std::string part :
             {root, root + "/Contents", root + "/Contents/Linux", root + "/Contents/Resources"})
            mkdir(part.c_str(), 0755);
        // The same library is copied whatever the name. Under the name PlugB it therefore lacks
        // the entry PlugBMain, which the failure tests use.
        copyFile(QEL_TEST_PLUGIN, root + "/Contents/Linux/" + name + ".so");
        putFile(root + "/Contents/Resources/" + name + ".qel", module);
    }

    // Runs the module's program in slot 0 and answers its result.
    Value runAnswer(ModuleRecord* module) {
        auto* program = kernelPointer<ProgramRecord>(module->references[0].payload);
        // Three slots go on before the call, and three come off after it: the result by pop, the
        // other two by moving the pointer. If the program raises, the lines after fqDecode do not
        // run.
        push(makeInteger(0));
        push(gqVoid);
        push(gqVoid);
        fqDecode(machine, module, nullptr, nullptr, program->code);
        Value result = pop();
        machine->stack += 2;
        return result;
    }

    std::string folder;
};

TEST_F(Bundles, PluginLoadsThroughItsDispatcherAndCallsBack) {
    makeBundle(folder, "PlugA", pluginBytes());
    ModuleRecord* module = fqCreateModule("PlugA");
    ASSERT_EQ(raised([&] { fqLoadModule(module, folder.c_str()); }), kNoRaise)
        << (errors.empty() ? "" : errors[0]);
    ASSERT_NE(module->dispatcher, nullptr);
    ASSERT_NE(module->bundle, nullptr);
    EXPECT_EQ(std::string(module->path), folder + "/PlugA.bundle");
    // Looks up a function in the plug-in's library that answers the module record the plug-in was
    // given, to compare it with the one loaded here.
    auto stubModule = reinterpret_cast<ModuleRecord* (*)()>(bundleSymbol(module->bundle, "PlugAModule"));
    ASSERT_NE(stubModule, nullptr);
    EXPECT_EQ(stubModule(), module) << "qelPoke learnt its module";
    EXPECT_EQ(runAnswer(module), makeInteger(42));
    EXPECT_EQ(std::string(gqRecentDirectory), folder) << "an explicit folder becomes the recent one";
}

TEST_F(Bundles, NativeSelectorsAreBoundedByTheNativeCount) {
    // The module calls selector 2, while the same plug-in loads with selector 1. The refusal comes
    // while loading, before any code runs.
    makeBundle(folder, "PlugA", pluginBytes(2));
    ModuleRecord* module = fqCreateModule("PlugA");
    EXPECT_EQ(raised([&] { fqLoadModule(module, folder.c_str()); }), kReportedErrors);
}

TEST_F(Bundles, LibrariesAreFoundInTheSearchFoldersAndLoadedOnce) {
    mkdir((folder + "/modules").c_str(), 0755);
    makeBundle(folder + "/modules", "PlugA", pluginBytes());
    ModuleRecord* first = nullptr;
    ASSERT_EQ(raised([&] { first = fqLoadLibrary("PlugA"); }), kNoRaise);
    EXPECT_EQ(std::string(first->path), folder + "/modules/PlugA.bundle");
    ModuleRecord* again = nullptr;
    // The name differs only in case, and the answer must be the record already loaded, not a
    // second module.
    ASSERT_EQ(raised([&] { again = fqLoadLibrary("PLUGA"); }), kNoRaise);
    EXPECT_EQ(again, first);
}

TEST_F(Bundles, FailedLoadsLeaveNoModuleBehind) {
    // A bundle whose library has no PlugBMain.
    makeBundle(folder, "PlugB", pluginBytes(1, {}, "cPlugB"));
    // A bundle that cannot be loaded raises kOutOfMemory, unlike refused names and damaged
    // streams, which raise kReportedErrors.
    EXPECT_EQ(raised([&] { fqLoadLibrary("PlugB"); }), kOutOfMemory);
    EXPECT_TRUE(reported("cannot load PlugB"));
    EXPECT_EQ(fqGetModule("PlugB"), nullptr);
    // Nowhere at all.
    EXPECT_EQ(raised([&] { fqLoadLibrary("Nowhere"); }), kOutOfMemory);
    EXPECT_EQ(fqGetModule("Nowhere"), nullptr);
}

// Each bundle that cannot be loaded raises 12 and leaves the bundle and the loader's own
// message behind; the next load starts afresh.
TEST_F(Bundles, FailedBundlesLeaveTheLoadersMessage) {
    const std::string modules = folder + "/modules";
    mkdir(modules.c_str(), 0755);
    struct Case {
        const char* module;
        const char* removed; // below the bundle, or null
        std::string reason;
    };
    // One case for each piece a bundle needs: its library, the entry in that library and the
    // compiled module. The PlugB case removes nothing because the missing entry is the fault.
    const Case cases[] = {
        {"PlugA", "Contents/Linux/PlugA.so",
         "PlugA.so: cannot open shared object file: No such file or directory"},
        {"PlugB", nullptr, "undefined symbol: PlugBMain"},
        {"PlugA", "Contents/Resources/PlugA.qel", "PlugA.qel: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string bundle = modules + "/" + c.module + ".bundle";
        // Two cases share the name PlugA, so each round starts from a complete new bundle and then
        // lacks just the one file removed below.
        EXPECT_EQ(std::system(("rm -rf '" + bundle + "'").c_str()), 0);
        makeBundle(modules, c.module, pluginBytes());
        if (c.removed != nullptr) std::remove((bundle + "/" + c.removed).c_str());
        EXPECT_EQ(raised([&] { fqLoadLibrary(c.module); }), kOutOfMemory);
        QelBundleFailure failure = fqBundleFailure();
        EXPECT_EQ(std::string(failure.bundle), bundle);
        // Only part of the text is compared, because the message may carry the path of the
        // temporary folder, which differs from run to run.
        EXPECT_NE(std::string(failure.reason).find(c.reason), std::string::npos) << failure.reason;
    }
    // The last case left PlugA without its compiled module, so a whole bundle is built before the
    // load that must succeed.
    EXPECT_EQ(std::system(("rm -rf '" + modules + "/PlugA.bundle'").c_str()), 0);
    makeBundle(modules, "PlugA", pluginBytes());
    fqResetReportedErrors(); // as each KERNEL loader does first
    ASSERT_EQ(raised([&] { fqLoadLibrary("PlugA"); }), kNoRaise);
    // After a good load both texts are empty again, not null.
    EXPECT_STREQ(fqBundleFailure().bundle, "");
    EXPECT_STREQ(fqBundleFailure().reason, "");
}

TEST_F(Bundles, NamesThatLeaveTheFolderAreRefused) {
    // One name climbs out of the folder, one goes into a subfolder, and the last has two dots in a
    // row without any slash. All three are refused before a module is left under that name.
    for (const char* name : {"../PlugA", "sub/PlugA", "a..b"}) {
        // Emptied for each name, so the report found below must come from this load.
        errors.clear();
        EXPECT_EQ(raised([&] { fqLoadLibrary(name); }), kReportedErrors) << name;
        EXPECT_TRUE(reported(std::string("cannot load ") + name)) << name;
        EXPECT_EQ(fqGetModule(name), nullptr);
    }
}

TEST_F(Bundles, DevelopmentModeReadsQelFilesAndTheirNatives) {
    // With gqBundled at 0 the loader looks for a plain .qel file and takes the natives from the
    // .so of the same name beside it, instead of opening a bundle.
    gqBundled = 0;
    putFile(folder + "/PlugA.qel", pluginBytes());
    copyFile(QEL_TEST_PLUGIN, folder + "/PlugA.so");
    ModuleRecord* module = nullptr;
    ASSERT_EQ(raised([&] { module = fqLoadLibrary("PlugA"); }), kNoRaise)
        << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(std::string(module->path), folder + "/PlugA.qel");
    EXPECT_EQ(runAnswer(module), makeInteger(42));
}

TEST_F(Bundles, DevelopmentModeWithoutNativesLoadsButCannotCallThem) {
    gqBundled = 0;
    putFile(folder + "/PlugA.qel", pluginBytes());
    ModuleRecord* module = nullptr;
    ASSERT_EQ(raised([&] { module = fqLoadLibrary("PlugA"); }), kNoRaise);
    // A missing library is no load error in this mode. The dispatcher stays null, and only the
    // call to the native raises.
    EXPECT_EQ(module->dispatcher, nullptr);
    EXPECT_EQ(raised([&] { runAnswer(module); }), kRuntimeFailure);
}

TEST_F(Bundles, HalfReadLibraryIsWithdrawn) {
    gqBundled = 0;
    std::vector<uint8_t> bytes = pluginBytes(1, {}, "cHalf");
    // The missing four bytes are the value of gSeed. By then the class and the object's
    // declaration have been read, so withdrawing the module must also remove what it had already
    // entered, as the look-ups below check.
    bytes.resize(bytes.size() - 4); // cut inside the object definitions
    putFile(folder + "/HALF.qel", bytes);
    EXPECT_EQ(raised([&] { fqLoadLibrary("HALF"); }), kReportedErrors);
    EXPECT_EQ(fqGetModule("HALF"), nullptr);
    EXPECT_EQ(fqGetClass("cHalf", nullptr, 0), nullptr) << "its class went with it";
    EXPECT_EQ(fqGetObject("gSeed", nullptr, 0), nullptr);
}

TEST_F(Bundles, ModulesImportingEachOtherAreReported) {
    gqBundled = 0;
    // Loading CYCA asks for CYCB, which asks for CYCA again while that is still being read. The
    // class names differ, so the cycle is the only reason to fail, and neither module may remain.
    putFile(folder + "/CYCA.qel", pluginBytes(1, {"CYCB"}, "cA"));
    putFile(folder + "/CYCB.qel", pluginBytes(1, {"CYCA"}, "cB"));
    EXPECT_EQ(raised([&] { fqLoadLibrary("CYCA"); }), kReportedErrors);
    EXPECT_TRUE(reported("CYCA imports itself"));
    EXPECT_TRUE(reported("cannot load CYCB"));
    EXPECT_EQ(fqGetModule("CYCA"), nullptr);
    EXPECT_EQ(fqGetModule("CYCB"), nullptr);
}

TEST_F(Bundles, UsableCandidates) {
    mkdir((folder + "/X.bundle").c_str(), 0755);
    putFile(folder + "/Y.qel", {1});
    putFile(folder + "/Z.bundle.qel", {});
    struct Case {
        std::string path;
        int32_t usable;
    };
    // Both a bundle folder and a plain file count as usable. A file name with a slash after it
    // does not, and a path through .. does as long as it leads to something real.
    const Case cases[] = {{folder + "/X.bundle", 1},
                          {folder + "/Y.qel", 1},
                          {folder + "/Missing.qel", 0},
                          {folder + "/Y.qel/", 0},
                          {folder + "/X.bundle/../Y.qel", 1}};
    for (const Case& c : cases) {
        // fqExistsFile writes the resolved path back into its argument, so it gets a writable
        // buffer of full size, filled anew for each case.
        char path[kPathBufferSize];
        std::strcpy(path, c.path.c_str());
        EXPECT_EQ(fqExistsFile(path, sizeof path), c.usable) << c.path;
    }
    char resolved[kPathBufferSize];
    std::strcpy(resolved, (folder + "/X.bundle/../Y.qel").c_str());
    fqExistsFile(resolved, sizeof resolved);
    EXPECT_EQ(std::string(resolved).find(".."), std::string::npos) << "replaced by its resolved form";
}

} // namespace
} // namespace qel::testing
