// Module streams read again: a stream whose code passed the check once is not checked
// again, but only the very same bytes with the same native bound are spared; anything
// else, and any stream that was refused, is checked as on its first read.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "code_builder.h"
#include "model_reports.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/qel.h"
#include "qel/records.h"

using namespace qel;

namespace {

constexpr int32_t kNoRaise = INT32_MIN;

class CheckedStreams : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(fqCreateBlock(4u << 20), 0);
        fqResetReportedErrors();
        fqInitializeKernel(64u << 10, 64u << 10, 16u << 10);
        machine = fqCreateMainMachine();
        gqKernel->mainMachine = machine;
        setModelReportObserver(
            [](ReportKind, const char* text, void* argument) {
                static_cast<std::vector<std::string>*>(argument)->push_back(text);
            },
            &reports);
    }

    void TearDown() override {
        setModelReportObserver(nullptr, nullptr);
        gqKernel->mainMachine = nullptr;
        fqDeleteMainMachine(machine);
        fqTerminateKernel();
        fqDeleteBlocks();
    }

    // A module of one program whose code calls native selector 5 and returns.
    static std::vector<uint8_t> stream(uint8_t codeByteChange = 0) {
        CodeBuilder builder;
        builder.prologue(0, 0).opByte(OP_NATIVE, 5).epilogue(0);
        std::vector<uint8_t> code = builder.finish();
        code.back() ^= codeByteChange;
        std::vector<uint8_t> bytes = {'Q', '4', '0', '1', 1, 0, 1, 0, 0};
        // Libraries, files, references, variables: empty; programs: one.
        for (uint8_t tag : {2, 4, 6, 23})
            bytes.insert(bytes.end(), {tag, 0, 0});
        bytes.insert(bytes.end(), {21, 0, 1, 20, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'p'});
        bytes.insert(bytes.end(), code.begin(), code.end());
        // Messages, class declarations and definitions, object declarations and definitions.
        for (uint8_t tag : {8, 10, 10, 18, 18})
            bytes.insert(bytes.end(), {tag, 0, 0});
        return bytes;
    }

    // Reads bytes into a new module; answers the code raised, or kNoRaise.
    int32_t read(const std::vector<uint8_t>& bytes, uint32_t nativeCount) {
        std::string name = "M" + std::to_string(modules++);
        ModuleRecord* module = fqCreateModule(name.c_str());
        int32_t raised = kNoRaise;
        fqProtect(
            machine, [&] { fqReadModuleData(module, bytes.data(), bytes.size(), nativeCount); },
            [&](int32_t code) { raised = code; });
        fqResetReportedErrors();
        return raised;
    }

    // True when a report of invalid code was made since the last call.
    bool refusedCode() {
        bool found = false;
        for (const std::string& text : reports)
            found = found || text.find("invalid code") != std::string::npos;
        reports.clear();
        return found;
    }

    Machine* machine = nullptr;
    std::vector<std::string> reports;
    int modules = 0;
};

TEST_F(CheckedStreams, OnlyTheSameBytesAndBoundSkipTheCheck) {
    std::vector<uint8_t> good = stream();
    std::vector<uint8_t> bad = stream(0xFF); // the return turned into no instruction
    ASSERT_EQ(good.size(), bad.size());
    struct Step {
        const char* what;
        const std::vector<uint8_t>* bytes;
        uint32_t nativeCount;
        bool refused;
    };
    const Step steps[] = {
        {"first read", &good, 5, false},
        {"same bytes again", &good, 5, false},
        {"one code byte differs", &bad, 5, true},
        {"refused bytes again", &bad, 5, true},
        {"same bytes, selector out of bound", &good, 4, true},
        {"same bytes, bound of the first read", &good, 5, false},
        {"same bytes, unknown bound", &good, kUnknownNativeCount, false},
        {"same bytes, out of bound again", &good, 4, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(read(*step.bytes, step.nativeCount), step.refused ? kReportedErrors : kNoRaise);
        EXPECT_EQ(refusedCode(), step.refused);
    }
}

} // namespace
