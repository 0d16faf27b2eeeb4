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

#include "../modules/stream_builder.h"
#include "code_builder.h"
#include "module_loader_internal.h"
#include "programs.h"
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

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<uint8_t> kernelBytes() {
    std::vector<std::string> names(std::begin(gqKernelClassNames), std::end(gqKernelClassNames));
    StreamBuilder s;
    s.header(static_cast<uint32_t>(names.size()));
    for (uint8_t tag : {2, 4, 6, 23, 21, 8})
        s.section(tag, 0);
    s.section(10, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        s.declaration(11, 1, static_cast<uint32_t>(i), names[i]);
    s.section(10, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        s.u1(11).u2(static_cast<uint32_t>(i)).section(12, 0).section(14, 0).section(16, 0);
    s.section(18, 0).section(18, 0);
    return s.bytes;
}

// The main module: its main program calls the host's native 1.
std::vector<uint8_t> mainBytes() {
    StreamBuilder s;
    s.header(1, 0).section(2, 1).u1(3).longName("KERNEL").section(4, 0).section(6, 0).section(23, 0);
    CodeBuilder code;
    code.prologue(0, 0).paired(OP_NATIVE_LONG, 1).op(OP_RETURN);
    s.section(21, 1).declaration(20, 1, 0, "Main").raw(code.finish());
    s.section(8, 0).section(10, 0).section(10, 0).section(18, 0).section(18, 0);
    return s.bytes;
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
