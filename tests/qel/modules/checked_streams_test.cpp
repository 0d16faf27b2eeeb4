// Module streams read again: a stream whose code passed the check once is not checked
// again, but only the very same bytes with the same native bound are spared; anything
// else, and any stream that was refused, is checked as on its first read.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "interpreter/code_builder.h"
#include "model/model_reports.h"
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

    // A module of one program whose code calls native selector 5 and returns; with a
    // file name, the stream is as long as the name makes it.
    static std::vector<uint8_t> stream(uint8_t codeByteChange = 0, const std::string& file = "") {
        CodeBuilder builder;
        builder.prologue(0, 0).opByte(OP_NATIVE, 5).epilogue(0);
        std::vector<uint8_t> code = builder.finish();
        code.back() ^= codeByteChange;
        std::vector<uint8_t> bytes = {'Q', '4', '0', '1', 1, 0, 1, 0, 0};
        // Libraries, files, references, variables: empty; programs: one.
        for (uint8_t byte : {2, 0, 0})
            bytes.push_back(byte);
        if (file.empty()) {
            bytes.insert(bytes.end(), {4, 0, 0});
        } else {
            bytes.insert(bytes.end(), {4, 0, 1, 5, static_cast<uint8_t>(file.size() >> 8),
                                       static_cast<uint8_t>(file.size())});
            bytes.insert(bytes.end(), file.begin(), file.end());
        }
        for (uint8_t tag : {6, 23})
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
        return readWith(
            [&](ModuleRecord* module) { fqReadModuleData(module, bytes.data(), bytes.size(), nativeCount); });
    }

    // Writes bytes into a file and reads it as a compiled module; answers the code raised,
    // or kNoRaise, and the module's first file name through file.
    int32_t readFile(const std::vector<uint8_t>& bytes, std::string& file) {
        std::string path = ::testing::TempDir() + "checked_streams_" + std::to_string(modules) + ".qel";
        FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        file.clear();
        int32_t raised = readWith([&](ModuleRecord* module) {
            module->path = fqCreateName(path.c_str());
            fqReadQel(module);
            if (module->fileCount > 0) file = module->files[0];
        });
        std::remove(path.c_str());
        return raised;
    }

    // Runs read on a new module under a handler; answers the code raised, or kNoRaise.
    template <typename Read> int32_t readWith(Read read) {
        std::string name = "M" + std::to_string(modules++);
        ModuleRecord* module = fqCreateModule(name.c_str());
        int32_t raised = kNoRaise;
        fqProtect(
            machine, [&] { read(module); }, [&](int32_t code) { raised = code; });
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

TEST_F(CheckedStreams, FilesReadAgainAreComparedWithWhatWasChecked) {
    // Streams of several pieces of the loader's comparison: the same file again, ones that
    // differ in their name only (in the first piece or a later one), and ones that differ
    // in the last piece (code that does not pass the check) or in the very last byte.
    const std::string name(9000, 'a');
    std::string firstPiece = name;
    firstPiece[10] = 'b';
    std::string secondPiece = name;
    secondPiece[5000] = 'b';
    std::vector<uint8_t> good = stream(0, name);
    std::vector<uint8_t> lastByte = good;
    lastByte.back() ^= 1;
    struct Step {
        const char* what;
        std::vector<uint8_t> bytes;
        bool refused;
        std::string file;
    };
    const Step steps[] = {
        {"first read", good, false, name},
        {"same file again", good, false, name},
        {"first piece differs", stream(0, firstPiece), false, firstPiece},
        {"second piece differs", stream(0, secondPiece), false, secondPiece},
        {"code in the last piece differs", stream(0xFF, name), true, ""},
        {"very last byte differs", lastByte, true, ""},
        {"same file once more", good, false, name},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::string file;
        EXPECT_EQ(readFile(step.bytes, file), step.refused ? kReportedErrors : kNoRaise);
        if (!step.refused) {
            EXPECT_EQ(file, step.file);
        }
        reports.clear();
    }
}

} // namespace
