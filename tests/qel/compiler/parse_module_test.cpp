// fqParseModule's sources: files, memory buffers, bad buffers and missing files.

#include <cstdio>
#include <fstream>

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class ParseModule : public ParserFixture {};

TEST_F(ParseModule, FileAndMemoryGiveTheSameTree) {
    std::string source =
        "module is M end;\r\n-- caf\xC3\xA9\nobject o is [\"\xC3\xA9t\xC3\xA9\", cA has f; end];\n";
    std::string path = ::testing::TempDir() + "parse_module.q";
    std::ofstream(path, std::ios::binary) << source;
    ParseOutcome fromFile = parseFile(path);
    std::string fileTree = dumpUnits(fromFile.parser, true);
    ParseOutcome fromMemory = parse(source);
    EXPECT_EQ(fromFile.raised, kNoRaise);
    EXPECT_EQ(fromMemory.raised, kNoRaise);
    EXPECT_EQ(dumpUnits(fromMemory.parser, true), fileTree);
    EXPECT_EQ(dumpChildren(fromFile.parser->files), "(file " + path + ")");
    std::remove(path.c_str());
}

TEST_F(ParseModule, MissingFileIsOneCountedError) {
    ParseOutcome outcome = parseFile("/nonexistent/missing.q");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.reports, std::vector<std::string>{"1: cannot open '/nonexistent/missing.q'"});
    EXPECT_EQ(outcome.parser->moduleNode, nullptr);
}

TEST_F(ParseModule, BufferEndingBeforeItsStartIsRefused) {
    const uint8_t bytes[] = "module is M end;";
    AntlrBuffer buffer{bytes + 8, bytes, bytes + 4};
    ParserRecord* parser = fqCreateParser();
    int32_t raised = kNoRaise;
    fqProtect(
        machine, [&] { fqParseModule(nullptr, parser, "bad.q", &buffer); },
        [&](int32_t code) { raised = code; });
    EXPECT_EQ(raised, kReportedErrors);
    EXPECT_EQ(parser->moduleNode, nullptr);
}

TEST_F(ParseModule, EmptySourceFails) {
    ParseOutcome outcome = parse("");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.reports, std::vector<std::string>{"1: `EOF` instead of `module`"});
}

TEST_F(ParseModule, SlotsAreNumberedByListOrder) {
    ParseOutcome outcome =
        parse("module is M use g; end; class cA end; program p() do x; end; object o is 1;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(outcome.parser->slotCount, 6u);
    auto slotOf = [](ParseNode* list) { return nodeSymbol(firstChild(firstChild(list)))->slot; };
    EXPECT_EQ(slotOf(outcome.parser->references), 0);
    EXPECT_EQ(slotOf(outcome.parser->variables), 2);
    EXPECT_EQ(slotOf(outcome.parser->programs), 3);
    EXPECT_EQ(slotOf(outcome.parser->classes), 4);
    EXPECT_EQ(slotOf(outcome.parser->objects), 5);
}

} // namespace
