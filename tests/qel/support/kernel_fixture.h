// Test support: a fresh kernel memory with one machine, and a helper that runs code
// under a handler and answers the code it raised.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "memory/kernel_roots.h"
#include "programs/machines_internal.h"
#include "qel/qel.h"

namespace qel::testing {

// What raisedCode answers when the code ran to its end.
constexpr int32_t kNoRaise = INT32_MIN;

// Runs body under a handler on machine; answers the raised code, or kNoRaise.
template <typename Body> int32_t raisedCode(Machine* machine, Body body) {
    int32_t raised = kNoRaise;
    fqProtect(machine, body, [&](int32_t code) { raised = code; });
    return raised;
}

// Kernel memory with one block and a machine with a small stack. The fixture holds the
// chunk lock for its machine, as the kernel writer does, so allocation failures raise on it.
class KernelFixture : public ::testing::Test {
  protected:
    static constexpr uint64_t kFirstBlock = 1 << 20;
    static constexpr uint64_t kStackBytes = 64 * sizeof(Value);

    void SetUp() override {
        ASSERT_EQ(fqCreateBlock(kFirstBlock), 0);
        machine = createMachineRecord(kStackBytes);
        rootedMachine() = machine;
        registerKernelRoot(&machineRoot);
        fqLockChunk(machine);
    }

    void TearDown() override {
        fqUnlockChunk(machine);
        fqDeleteBlocks();
    }

    Machine* machine = nullptr;

  private:
    // The fixture's machine survives kernel collections like the kernel's own machines.
    static Machine*& rootedMachine() {
        static Machine* rooted = nullptr;
        return rooted;
    }
    static void markMachine() { fqMarkChunk(rootedMachine()); }
    static void forgetMachine() { rootedMachine() = nullptr; }
    static constexpr KernelRoot machineRoot{markMachine, forgetMachine};
};

} // namespace qel::testing
