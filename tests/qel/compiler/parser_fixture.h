// Test support for the front end: kernel memory and the kernel record, with a machine
// that is the kernel writer and holds the chunk lock (as a loader's machine does), a parse
// helper that answers the reports and the raised code, and dump helpers.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include <cstring>
#include <initializer_list>

#include "model/kernel_record_internal.h"
#include "parser_internal.h"
#include "programs/machines_internal.h"
#include "qel/parser.h"
#include "qel/qel.h"
#include "qel/records.h"
#include "tree_dump.h"

namespace qel::testing {

constexpr int32_t kNoRaise = INT32_MIN;

// What one parse left behind.
struct ParseOutcome {
    int32_t raised = kNoRaise;        // the code raised, or kNoRaise
    std::vector<std::string> reports; // formatted error reports, "line: text"
    ParserRecord* parser = nullptr;   // the parser, for its tree
};

class ParserFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(fqCreateBlock(16 << 20), 0);
        fqInitializeKernel(64 * 1024, 16 * 1024, 64 * 1024);
        machine = createMachineRecord(64 * sizeof(Value));
        gqKernel->mainMachine = machine;
        setKernelWriterHolder(machine);
        fqLockChunk(machine);
        // Option blocks are skipped unless a test asks for them.
        gqKernel->debug = 0;
        fqResetReportedErrors();
        setParserReportObserver(&ParserFixture::observe, this);
    }

    void TearDown() override {
        setParserReportObserver(nullptr, nullptr);
        fqSetParserSettings(nullptr);
        gqParser = nullptr;
        fqUnlockChunk(machine);
        clearKernelWriterHolder();
        fqTerminateKernel();
        fqDeleteBlocks();
    }

    // Sets the kernel's option names, as ConfigureQOption does.
    static void setOptions(std::initializer_list<const char*> names) {
        std::memset(gqKernel->options, 0, sizeof gqKernel->options);
        size_t at = 0;
        for (const char* name : names) {
            std::strcpy(gqKernel->options + at, name);
            at += std::strlen(name) + 1;
        }
    }

    // Parses source from memory.
    ParseOutcome parse(std::string_view source) {
        AntlrBuffer buffer{reinterpret_cast<const uint8_t*>(source.data()),
                           reinterpret_cast<const uint8_t*>(source.data()),
                           reinterpret_cast<const uint8_t*>(source.data()) + source.size()};
        return run("test.q", &buffer);
    }

    // Parses the file at path.
    ParseOutcome parseFile(const std::string& path) { return run(path.c_str(), nullptr); }

    // The tree of a successful parse as "module | objects | programs | classes" dumps.
    static std::string dumpUnits(const ParserRecord* parser, bool withLines = false) {
        return dumpChildren(parser->classes, withLines) + "|" + dumpChildren(parser->programs, withLines) +
               "|" + dumpChildren(parser->objects, withLines);
    }

    Machine* machine = nullptr;

  private:
    // Parses as a loader does: a module named by the path's name part, a parser, the
    // parse; the module is deleted afterwards (the tree stays until the kernel collector
    // runs).
    ParseOutcome run(const char* path, AntlrBuffer* buffer) {
        ParseOutcome outcome;
        reports = &outcome.reports;
        ModuleRecord* module = fqCreateModule(fqScriptModuleName(machine, path));
        outcome.parser = fqCreateParser();
        fqProtect(
            machine, [&] { fqParseModule(module, outcome.parser, path, buffer); },
            [&](int32_t code) { outcome.raised = code; });
        fqDeleteModule(module);
        reports = nullptr;
        fqResetReportedErrors();
        return outcome;
    }

    static void observe(void* context, bool error, const char*, int32_t line, const char* text) {
        auto* self = static_cast<ParserFixture*>(context);
        if (error && self->reports != nullptr) self->reports->push_back(std::to_string(line) + ": " + text);
    }

    std::vector<std::string>* reports = nullptr;
};

} // namespace qel::testing
