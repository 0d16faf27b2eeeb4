// fqParseModule's sources: files, memory buffers, bad buffers and missing files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Parses modules from files and memory, and then further unit sources into the same parser,
// checking the raise code, the collected reports and the tree. The helpers parse() and parseFile()
// bundle these into a ParseOutcome; where a test calls the parser directly, fqProtect hands the
// code of a raise to its second function. Trees are compared as dumped text. The tests also follow
// what outlives a parse: slot numbers, the kernel's error count and the memory left after the
// parser is deleted.
class ParseModule : public ParserFixture {};

TEST_F(ParseModule, FileAndMemoryGiveTheSameTree) {
    // Mixes a two-byte line end, bytes above 127 in a comment and in a string, and nested values,
    // where reading a file and reading memory could come to differ.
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
    // The file entry keeps the path exactly as it was passed in.
    EXPECT_EQ(dumpChildren(fromFile.parser->files), "(file " + path + ")");
    std::remove(path.c_str());
}

TEST_F(ParseModule, MissingFileIsOneCountedError) {
    // The failed open is the only report: no syntax error about an empty source follows, and no
    // module node is made.
    ParseOutcome outcome = parseFile("/nonexistent/missing.q");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.reports, std::vector<std::string>{"1: cannot open '/nonexistent/missing.q'"});
    EXPECT_EQ(outcome.parser->moduleNode, nullptr);
}

TEST_F(ParseModule, BufferEndingBeforeItsStartIsRefused) {
    const uint8_t bytes[] = "module is M end;";
    // All three pointers lie inside `bytes`, at offsets 8, 0 and 4, so it is their order that gets
    // the buffer refused and not an address out of reach.
    AntlrBuffer buffer{bytes + 8, bytes, bytes + 4};
    ParserRecord* parser = fqCreateParser();
    // Stays kNoRaise unless the handler runs, so the check below also fails if the call returns
    // normally.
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
    // Slots run on from list to list: references take 0 and 1, then come the variable at 2, the
    // program at 3, the class at 4 and the object at 5, six in all. No message is declared, so
    // that list takes no number.
    ParseOutcome outcome =
        parse("module is M use g; end; class cA end; program p() do x; end; object o is 1;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(outcome.parser->slotCount, 6u);
    // An entry's first child is its name, and the slot is kept in that name's symbol.
    auto slotOf = [](ParseNode* list) { return nodeSymbol(firstChild(firstChild(list)))->slot; };
    EXPECT_EQ(slotOf(outcome.parser->references), 0);
    EXPECT_EQ(slotOf(outcome.parser->variables), 2);
    EXPECT_EQ(slotOf(outcome.parser->programs), 3);
    EXPECT_EQ(slotOf(outcome.parser->classes), 4);
    EXPECT_EQ(slotOf(outcome.parser->objects), 5);
}

// A further source of units reads the names the module's first source declared or used
// as globals (not as routine slots, whose numbers share the symbol's field), and the
// slots are numbered again over both.
TEST_F(ParseModule, UnitsOfAFurtherSourceReadEarlierNamesAsGlobals) {
    ParseOutcome outcome = parse("module is M use g; end; class cA end; program p() do KERNEL; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    // mkstemp writes the final name over the X characters, so it needs a buffer it may change,
    // which the string's data() gives.
    std::string unitsPath = (std::filesystem::temp_directory_path() / "ostrel-units-XXXXXX").string();
    int descriptor = mkstemp(unitsPath.data());
    ASSERT_GE(descriptor, 0);
    // Here `a` is an argument and `l` a local, while `cA`, `g` and `KERNEL` are known only from
    // the first source. The locals get routine slots while the unit is read, which is when the
    // names could be confused.
    const std::string text =
        "object o is ANY has R(a) use l; do l := cA; result := g; a := KERNEL; end; end;";
    ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(descriptor);
    int32_t raised = kNoRaise;
    fqProtect(
        machine, [&] { fqParseUnits(outcome.parser, unitsPath.c_str()); },
        [&](int32_t code) { raised = code; });
    // Removed before the checks, so that a failing assertion does not leave the file behind.
    std::remove(unitsPath.c_str());
    ASSERT_EQ(raised, kNoRaise);
    std::string units = dumpUnits(outcome.parser);
    for (const char* global : {"(global cA)", "(global g)", "(global KERNEL)"})
        EXPECT_NE(units.find(global), std::string::npos) << global << " in " << units;
    // Every entry of both sources has its own slot again.
    uint32_t entries = 0;
    // The lists are visited in slot order with one running counter, so a gap, a repeated number or
    // a wrong order fails at the first entry it touches.
    for (ParseNode* list : {outcome.parser->references, outcome.parser->variables, outcome.parser->programs,
                            outcome.parser->messages, outcome.parser->classes, outcome.parser->objects})
        for (ParseNode* entry = firstChild(list); entry != nullptr; entry = nextSibling(entry))
            EXPECT_EQ(nodeSymbol(firstChild(entry))->slot, static_cast<int32_t>(entries++));
    EXPECT_EQ(outcome.parser->slotCount, entries);
}

} // namespace

namespace {

class ParseModuleMemory : public ParserFixture {};

// The parser record and its tree are no root of the kernel collector: once the parser is
// deleted, a parse (failed or not) leaves no chunk behind.
TEST_F(ParseModuleMemory, DeletedParserLeavesNothingBehind) {
    // The first source has syntax errors and the second has none, so memory is checked after both
    // an abandoned and a finished parse.
    for (const char* source : {"module is M end; class c has x y; end; program p( end;",
                               "module is M use g; end; class c is d; has f; end; object o is [1, \"s\"];"}) {
        fqDeleteParser(parse(source).parser); // first use makes the kernel's lasting names
        // Garbage is collected before the mark is taken; otherwise the later collection could free
        // it too and fall below the baseline.
        fqCollectBlocks();
        uint64_t baseline = gqChunkMark;
        ParseOutcome outcome = parse(source);
        // Shows that the parse did allocate, without which returning to the baseline would prove
        // nothing.
        EXPECT_GT(gqChunkMark, baseline) << source;
        fqDeleteParser(outcome.parser);
        EXPECT_EQ(gqParser, nullptr);
        fqCollectBlocks();
        EXPECT_EQ(gqChunkMark, baseline) << source;
    }
}

TEST_F(ParseModuleMemory, ParserErrorsAreTheKernelRecordsCount) {
    fqCreateParser();
    fqReportParserError(nullptr, "first");
    fqReportParserError(nullptr, "second");
    // Both ways of reading the count must agree after two reports, as there is one count and not a
    // separate one for the parser.
    EXPECT_EQ(fqReportedErrorCount(), 2);
    EXPECT_EQ(gqKernel->errorCount, 2);
    int32_t raised = kNoRaise;
    // With errors counted, this call raises and also sets the count back to 0, so the next load
    // does not start with old errors.
    fqProtect(
        machine, [] { fqTestKernelError(); }, [&](int32_t code) { raised = code; });
    EXPECT_EQ(raised, kReportedErrors);
    EXPECT_EQ(gqKernel->errorCount, 0);
    EXPECT_EQ(fqReportedErrorCount(), 0);
}

TEST_F(ParseModuleMemory, ScriptModulesAreNamedByThePathsNamePart) {
    struct Row {
        const char* path;
        const char* name;
    };
    // The name begins after the last slash and ends before the last dot in that part: "a/x.tar.q"
    // gives "x.tar", and the dot in "dir.d/file" is left alone because it belongs to the
    // directory.
    for (Row row : {Row{"/a/b/Script.q", "Script"}, Row{"Doc", "Doc"}, Row{"dir.d/file", "file"},
                    Row{"a/x.tar.q", "x.tar"}, Row{"/top/.q", ""}, Row{"dir/", ""}, Row{"", ""}}) {
        char* name = nullptr;
        int32_t raised = kNoRaise;
        fqProtect(
            machine, [&] { name = fqScriptModuleName(machine, row.path); },
            [&](int32_t code) { raised = code; });
        // Paths that leave an empty name are refused with a reported error, so no name is compared
        // for them.
        if (row.name[0] == 0) {
            EXPECT_EQ(raised, kReportedErrors) << row.path;
        } else {
            EXPECT_EQ(raised, kNoRaise) << row.path;
            EXPECT_STREQ(name, row.name);
        }
    }
    // A name that is too long raises kRuntimeFailure, a different code from the one for an empty
    // name.
    std::string tooLong(5000, 'a');
    int32_t raised = kNoRaise;
    fqProtect(
        machine, [&] { fqScriptModuleName(machine, tooLong.c_str()); }, [&](int32_t code) { raised = code; });
    EXPECT_EQ(raised, kRuntimeFailure);
}

TEST_F(ParseModuleMemory, PathTooLongForTheFileEntryIsReported) {
    // The path has 1 + 1100 + 10 = 1111 bytes, more than the 1039 that the file entry keeps.
    std::string path = "/" + std::string(1100, 'd') + "/missing.q";
    ParseOutcome outcome = parseFile(path);
    EXPECT_EQ(outcome.raised, kReportedErrors);
    // Cutting the path for the entry does not stop the parse: the open is still tried and adds a
    // second report.
    ASSERT_EQ(outcome.reports.size(), 2u);
    EXPECT_EQ(outcome.reports[0], "0: too long path (/" + std::string(63, 'd') + "...)");
    EXPECT_EQ(outcome.reports[1].substr(0, 20), "1: cannot open '/ddd");
    EXPECT_EQ(std::strlen(nodeString(firstChild(outcome.parser->files))), 1039u);
}

} // namespace

namespace {

class ParseUnits : public ParserFixture {};

// A further source reads the classes of the sources before it as globals, also inside
// routines with arguments and locals: a numbered entry is no argument or local there.
TEST_F(ParseUnits, EarlierSourcesEntitiesStayGlobalsInLaterUnits) {
    std::string path = ::testing::TempDir() + "parse_units.q";
    // M has neither arguments nor locals while N has both, so global names are read with and
    // without routine slots in use. With cA and oB from the first source, the class cU and the
    // messages M and N make five entries.
    std::ofstream(path, std::ios::binary) << "class cU has\n    M() do result := cA; end;\n    N(a) use b; "
                                             "do b := a; result := oB; end;\nend;\n";
    ParseOutcome outcome = parse("module is M end; class cA end; object oB is cA;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    int32_t raised = kNoRaise;
    fqProtect(
        machine, [&] { fqParseUnits(outcome.parser, path.c_str()); }, [&](int32_t code) { raised = code; });
    EXPECT_EQ(raised, kNoRaise);
    std::string tree = dumpChildren(outcome.parser->classes);
    std::remove(path.c_str());
    // The first and the last match being at the same place means that no second slot read is in
    // the tree.
    EXPECT_EQ(tree.find("(slot "), tree.rfind("(slot ")) << tree; // only `a` is read from a slot
    EXPECT_NE(tree.find("(global cA)"), std::string::npos) << tree;
    EXPECT_NE(tree.find("(global oB)"), std::string::npos) << tree;
    // Every entry is numbered again once the unit is read.
    EXPECT_EQ(outcome.parser->slotCount, 5u) << tree;
}

} // namespace
