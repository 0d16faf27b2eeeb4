// fqRunMain from end to end: a KERNEL and a main module written by the test into a
// temporary folder, a host dispatcher that records what the main program saw.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../modules/main_module_images.h"
#include "modules/module_loader_internal.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/records.h"

namespace qel::testing {
namespace {

// What the host's natives saw during the last run.
struct HostRecord {
    std::string pokedModule;
    // Counts calls of the main program only; the selector 0 call returns before reaching it.
    int calls = 0;
    Value count{}, self{};
    std::vector<std::string> arguments;
    bool mainContextWasMachine = false;
    int32_t raise = -1;           // a code the native raises, or -1
    bool leaveWriterHeld = false; // take the writer side and never give it back
};
// Global because the dispatcher is a plain function that receives just a selector and a machine.
// The fixture resets it before each test, and tests with several runs reset it where the counts
// matter.
HostRecord host;

// Selector 0 only notes which module's code is calling. Any other selector is taken as the main
// program, whose frame is copied into the record.
void hostMain(uint16_t selector, Machine* machine) {
    if (selector == 0) {
        host.pokedModule = machine->frame->module->name;
        return;
    }
    host.calls += 1;
    Value* slots = machine->frame->slots;
    host.count = slots[kSlotCount];
    host.self = slots[kSlotSelf];
    host.mainContextWasMachine = fqMainContext() == machine;
    // The arguments follow one another from kSlotFirstArgument, so a count of 2 reads offsets 0
    // and 1.
    for (int32_t i = 0; i < integerOf(host.count); ++i) {
        Value argument = slots[kSlotFirstArgument + i];
        // The tag is tested first because only an object value has a header to follow; anything
        // else is recorded as "?".
        host.arguments.push_back(argument.tag == kTagObject ? dataOf(headerOf(argument)) : "?");
    }
    // Comes before the raise, so a test that sets both leaves by the error path with the writer
    // side still held.
    if (host.leaveWriterHeld) fqLockKernelWriter(machine);
    if (host.raise >= 0) fqJump(machine, host.raise);
}

// Gives each test its own folder with a KERNEL module and a Main bundle. Tests replace or remove
// these files before calling run, which reads them afresh.
class RunMain : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "qel-run-XXXXXX";
        // mkdtemp rewrites the X characters in place, so paths below the folder can be built only
        // after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        bundle = folder + "/Main.bundle";
        // mkdir makes one level at a time, so parents come before children.
        for (std::string part : {bundle, bundle + "/Contents", bundle + "/Contents/Resources"})
            ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
        writeFile(folder + "/KERNEL.qel", kernelBytes());
        writeFile(bundle + "/Contents/Resources/Main.qel", mainBytes());
        setKernelFolder(folder.c_str());
        host = HostRecord{};
    }
    void TearDown() override {
        setKernelFolder(nullptr);
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Only the memory size, the arguments and the bundle path vary between tests; the other sizes
    // and the main module's name are fixed.
    int32_t run(uint32_t memory, std::vector<const char*> arguments, const char* bundlePath) {
        return fqRunMain(memory, 256 * 1024, 64 * 1024, 64 * 1024, 64 * 1024, "Main", bundlePath, hostMain,
                         static_cast<int32_t>(arguments.size()), arguments.data());
    }
    int32_t run(std::vector<const char*> arguments = {}) { return run(524288, arguments, bundle.c_str()); }

    std::string folder;
    std::string bundle;
};

// 524287 is one byte below the limit and 524288 is the first size accepted. The unchanged block
// mark and the empty module name show that the refused run neither made a block nor reached the
// host.
TEST_F(RunMain, LessThanTheSmallestMemoryCreatesNothing) {
    uint64_t blocksBefore = gqBlockMark;
    EXPECT_EQ(run(524287, {}, bundle.c_str()), kRuntimeFailure);
    EXPECT_EQ(gqBlockMark, blocksBefore);
    EXPECT_EQ(host.pokedModule, "");
    EXPECT_EQ(run(524288, {}, bundle.c_str()), 0);
    EXPECT_EQ(host.calls, 1);
}

TEST_F(RunMain, MainProgramSeesItsArguments) {
    EXPECT_EQ(run({"first", "second"}), 0);
    EXPECT_EQ(host.pokedModule, "Main");
    EXPECT_EQ(host.count, makeInteger(2));
    EXPECT_EQ(host.self, gqVoid);
    EXPECT_EQ(host.arguments, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(host.mainContextWasMachine);
    EXPECT_EQ(fqMainContext(), nullptr);
    EXPECT_EQ(gqKernel, nullptr);
}

TEST_F(RunMain, NoArguments) {
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(host.count, makeInteger(0));
    EXPECT_EQ(host.self, gqVoid);
}

// Selector 0 has been called by the time the run fails, but the main program has not.
TEST_F(RunMain, MainSlotHoldingAnObjectFailsAfterLoading) {
    writeFile(bundle + "/Contents/Resources/Main.qel", mainBytes(false));
    EXPECT_EQ(run(), kRuntimeFailure);
    EXPECT_EQ(host.pokedModule, "Main") << "both modules were loaded";
    EXPECT_EQ(host.calls, 0);
}

// The empty module name shows that the run ended before selector 0 was called.
TEST_F(RunMain, KernelWithoutArrayFailsWithReportedErrors) {
    writeFile(folder + "/KERNEL.qel", kernelBytes("ARRAY"));
    EXPECT_EQ(run(), kReportedErrors);
    EXPECT_EQ(host.pokedModule, "");
}

TEST_F(RunMain, MissingPiecesFailWithTheirCodes) {
    EXPECT_EQ(run(524288, {}, (folder + "/Absent.bundle").c_str()), kOutOfMemory);
    // The default bundle is intact for the second run, so its failure comes from the removed
    // KERNEL file alone.
    std::remove((folder + "/KERNEL.qel").c_str());
    EXPECT_EQ(run(), kOutOfMemory);
}

TEST_F(RunMain, RaisesEndTheRunWithTheirCode) {
    host.raise = kCancel;
    EXPECT_EQ(run(), 0) << "a cancel reads as success";
    host.raise = 12345;
    EXPECT_EQ(run(), 12345);
    EXPECT_EQ(gqKernel, nullptr);
}

TEST_F(RunMain, WriterHoldLeftByTheProgramIsReleased) {
    host.leaveWriterHeld = true;
    EXPECT_EQ(run(), 0);
    host.leaveWriterHeld = false;
    host.raise = 7;
    EXPECT_EQ(run(), 7);
    host.raise = -1;
    host.leaveWriterHeld = true;
    host.raise = 9;
    EXPECT_EQ(run(), 9) << "the error path also releases it";
    // Clears the calls counted by the three runs above, so that the final count of 1 belongs to
    // this clean run.
    host = HostRecord{};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.calls, 1);
}

TEST_F(RunMain, RunsThreeTimesInOneProcess) {
    for (int i = 0; i < 3; ++i) {
        // The dispatcher appends arguments, so without this reset the second run would record
        // "again" twice.
        host = HostRecord{};
        EXPECT_EQ(run({"again"}), 0) << "run " << i;
        EXPECT_EQ(host.arguments, std::vector<std::string>{"again"});
    }
}

// With no bundle path the main module is found from the first argument: folder/Main leads to
// folder/Main.qel.
TEST_F(RunMain, DevelopmentModeReadsTheFileBesideTheExecutable) {
    std::string executable = folder + "/Main";
    writeFile(executable, {});
    writeFile(executable + ".qel", mainBytes());
    EXPECT_EQ(run(524288, {executable.c_str()}, nullptr), 0);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.arguments, std::vector<std::string>{executable});
}

TEST_F(RunMain, KernelFolderIsTheFolderOfTheCodeThatHoldsTheKernel) {
    // Withdraws the folder set by SetUp, so that the kernel has to work out its own.
    setKernelFolder(nullptr);
    char self[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept free for the zero stored below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::string expected(self);
    expected.resize(expected.rfind('/'));
    // The tests link the kernel statically, so its code lies in the test executable.
    EXPECT_EQ(std::string(fqKernelFolder()), expected);
}

} // namespace
} // namespace qel::testing
