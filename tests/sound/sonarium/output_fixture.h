// A channel, an output and a test input, driven the way the channel drives them: every
// call with the input and the output locked, and an idle pass (queue drains, the clock's
// idle time, a pending gentle close) after each step. The Platcore clock reads the
// toolbox clock, so a test's ManualClock moves the play clock and the headless output
// together.
#pragma once

#include "handler_queue.h"
#include "test_input.h"

#include "clock.h"

#include <toolbox/clock.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/sound_output.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace output_fixture {

// Platcore's clock source: the toolbox clock.
inline std::uint64_t ToolboxMicroseconds() {
    return MicrosecondsNow();
}

// The engine around one output, made and torn down by a test.
class OutputRig {
  public:
    explicit OutputRig(const std::string& path, Mavo_StreamOption option = 0,
                       unsigned long bufferSize = 65536) {
        channel = new CSoundHandler;
        output = new CSoundOutputHandler(channel);
        input = new TestInput(path, channel, option, bufferSize);
        output->fFormat = input->Format();
    }

    ~OutputRig() {
        Locked([this] {
            output->Stop();
            output->Close();
        });
        Drain();
        delete output;
        delete input;
        delete channel;
    }

    // Runs work with the input and the output held, as the channel does around every call.
    template <class Work> void Locked(Work&& work) {
        input->LockAtIdle();
        output->LockAtIdle();
        work();
        output->UnlockAtIdle();
        input->UnlockAtIdle();
    }

    static void Drain() { CIdleHandlerQueue::Do_CallAllQueues(); }

    // The channel's idle pass, as far as the output takes part in it.
    void IdlePass() {
        Drain();
        Locked([this] {
            output->DoClockCallBackIdleTime();
            if (output->State() == kOutputClosingGently) output->GentleClose();
        });
        Drain();
    }

    void Open() {
        Locked([this] { output->Open(input); });
        Drain();
    }

    // Whether condition holds, read with the output held (completions write its fields).
    template <class Condition> bool Holds(Condition&& condition) {
        bool holds = false;
        Locked([&] { holds = condition(); });
        return holds;
    }

    // Polls (real time) with idle passes until done() holds; false on time-out.
    template <class Condition>
    bool WaitFor(Condition&& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!Holds(done)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            IdlePass();
        }
        return true;
    }

    double Time() { return output->GetTime(1000); }

    CSoundHandler* channel;
    CSoundOutputHandler* output;
    TestInput* input;
};

// Starts Platcore and the engine's queues once per test program, on the toolbox clock.
class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        platcore::SetMicrosecondClock(&ToolboxMicroseconds);
        ASSERT_EQ(OS_Kernel_Initialize(), 0);
        ASSERT_EQ(CIdleHandlerQueue::Initialize(), 0);
    }
    void TearDown() override {
        CIdleHandlerQueue::Terminate();
        CBufferPool::Terminate();
        OS_Kernel_Terminate();
        platcore::SetMicrosecondClock(nullptr);
    }
};

} // namespace output_fixture
