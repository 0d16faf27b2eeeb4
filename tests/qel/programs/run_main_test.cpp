// fqRunMain whose main program leaves worker pools running (busy, idle and with queued
// runs) when it ends: the kernel stops them before its memory goes, run after run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../modules/main_module_images.h"
#include "modules/module_loader_internal.h"
#include "programs/programs.h"
#include "qel/errors.h"
#include "qel/futures.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/records.h"

namespace qel::testing {
namespace {

std::atomic<int> workerRuns{0};

// The main program's native: on the main machine it sizes its own pool to 4 and starts
// eight runs of itself that it never waits for; on a worker it counts the run and works
// a little, so that some runs are busy and some still queued when the main program ends.
void hostMain(uint16_t selector, Machine* machine) {
    if (selector == 0) return;
    if (machine->worker) {
        workerRuns += 1;
        usleep(2000);
        return;
    }
    ProgramRecord* program = machine->program;
    changeProgramSize(machine, program, ProgramSize::pool, 4);
    for (int i = 0; i < 8; ++i) {
        fqOverflow(machine, -2);
        *--machine->stack = makeInteger(i);
        *--machine->stack = makeInteger(1);
        fqThread(machine, program);
        machine->stack += 2;
    }
}

TEST(RunMainWithPools, EndsCleanlyWithLivePoolsRunAfterRun) {
    std::string folder = ::testing::TempDir() + "qel-pools-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string bundle = folder + "/Main.bundle";
    for (std::string part : {bundle, bundle + "/Contents", bundle + "/Contents/Resources"})
        ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
    writeFile(folder + "/KERNEL.qel", kernelBytes());
    writeFile(bundle + "/Contents/Resources/Main.qel", mainBytes());
    setKernelFolder(folder.c_str());
    for (int run = 0; run < 3; ++run) {
        int before = workerRuns.load();
        EXPECT_EQ(fqRunMain(524288, 256 * 1024, 64 * 1024, 64 * 1024, 64 * 1024, "Main", bundle.c_str(),
                            hostMain, 0, nullptr),
                  0)
            << run;
        EXPECT_EQ(gqKernel, nullptr);
        EXPECT_LE(workerRuns.load() - before, 8) << "runs never started end as cancelled";
    }
    setKernelFolder(nullptr);
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace qel::testing
