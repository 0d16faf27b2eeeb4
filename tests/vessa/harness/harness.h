// The native test harness: GoogleTest runs inside the live main machine of a host named
// RunVessa, so tests create qel objects and send messages to natives through the real
// Q_ slots and dispatch.
//
// Every send runs inside a callback frame's `run`, whose handler catches a raise and
// answers its code; a raise must never leave a test body any other way. With
// QEL_GC_STRESS=1 every allocation collects, so a heap object held across a send lives in
// a reserved stack slot (`HarnessTest::roots`), never only in a C++ local.
#pragma once

#include <gtest/gtest.h>
#include <toolbox/clock.h>

#include <string>

#include "callback_frame.h"
#include "host_stub.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/kernel.h"
#include "qel/objects.h"
#include "qel/records.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace harness {

// Each test gets the main machine, a callback frame of the host's module with some rooted
// stack slots, and the toolbox clock replaced by a ManualClock it drives.
class HarnessTest : public ::testing::Test {
  protected:
    HarnessTest() : machine(fqMainContext()), frame(machine) { roots = fqUse(machine, kRoots); }
    void SetUp() override { SetClockSource(&clock); }
    void TearDown() override { SetClockSource(nullptr); }

    // Runs work in the host module's frame; answers 0 or the code raised inside.
    template <typename Work> int32_t run(Work&& work) { return frame.run(std::forward<Work>(work)); }
    // Runs work in a frame of the loaded module name (a plug-in's), whose Q_ constants the
    // work may then use.
    template <typename Work> int32_t runIn(const char* module, Work&& work) {
        qel::ModuleRecord* record = fqGetModule(module);
        EXPECT_NE(record, nullptr) << module << " is not loaded";
        if (record == nullptr) return -1;
        vessa::CallbackFrame moduleFrame(machine, record);
        return moduleFrame.run(std::forward<Work>(work));
    }

    // The main object of plug-in module name, loaded (once) by KERNEL.LoadPlugin: Edit...
    // from the authoring program's modules folder, Run... from the player's, any other
    // (the probe) from the harness's own.
    qel::Value loadPlugin(const std::string& name) {
        std::string path = name;
        if (name.rfind("Edit", 0) == 0 && name != "EditProbe") path = OSTREL_EDITOR_MODULES "/" + name;
        if (name.rfind("Run", 0) == 0 && name != "RunProbe") path = OSTREL_PLAYER_MODULES "/" + name;
        qel::Value object{};
        EXPECT_EQ(run([&] {
                      object = qel::fqSend(machine, Q_LOADPLUGIN, qel::fqFetch(machine, Q_OTESTHARNESS),
                                           {string(path)});
                  }),
                  0)
            << path;
        return object;
    }

    // A new instance of the class className ("Module!cClass") of the test script at file,
    // which oTestHarness.LOADCLASS loads once (a test's classes may refine a plug-in's).
    // Called inside run: it raises when the class cannot be had. `slots` are two rooted stack
    // slots that hold the texts across the sends.
    qel::Value newScripted(const std::string& file, const std::string& className, qel::Value* slots) {
        slots[0] = string(file);
        slots[1] = string(className);
        qel::Value type =
            qel::fqSend(machine, Q_LOADCLASS, qel::fqFetch(machine, Q_OTESTHARNESS), {slots[0], slots[1]});
        fqVerify(machine, qel::kTagType);
        fqCreateRecord(machine, qel::kernelPointer<qel::ClassRecord>(type.payload));
        return machine->accumulator;
    }

    // A new STRING of text.
    qel::Value string(const std::string& text) {
        fqFromString(machine, text.data(), static_cast<int32_t>(text.size()));
        return machine->accumulator;
    }
    // The text of a STRING ("<not a string>" for anything else).
    static std::string textOf(qel::Value value) {
        if (!qel::isHeapObject(value)) return "<not a string>";
        qel::HeapHeader* header = qel::headerOf(value);
        return std::string(qel::dataOf(header));
    }
    // Every byte of a STRING before its closing NUL, NULs inside included.
    static std::string bytesOf(qel::Value string) {
        qel::HeapHeader* header = qel::headerOf(string);
        const char* data = qel::dataOf(header);
        return std::string(data, data + (header->dataSize > 0 ? header->dataSize - 1 : 0));
    }

    static constexpr int32_t kRoots = 8;
    qel::Machine* machine;
    ManualClock clock;
    vessa::CallbackFrame frame;
    qel::Value* roots; // kRoots stack slots, scanned by the collector
};

// The status the tests' run ended with (1 until they have run).
int testStatus();

} // namespace harness
