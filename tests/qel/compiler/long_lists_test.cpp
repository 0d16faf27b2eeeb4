// Long lists and many names: appends and removals on lists of every length keep their
// children in order, symbols tell apart names that hash alike, and a large source file
// reads the same as the same text in memory.

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class LongLists : public ParserFixture {
  protected:
    // A leaf whose payload tells it apart.
    static ParseNode* leaf(uint32_t number) {
        ParseNode* node = fqCreateNode(NodeKind::IntegerConstant);
        node->payload = number;
        return node;
    }
    // The payloads of list's children, walked link by link.
    static std::vector<uint32_t> payloads(const ParseNode* list) {
        std::vector<uint32_t> numbers;
        for (ParseNode* child = firstChild(list); child != nullptr; child = nextSibling(child))
            numbers.push_back(child->payload);
        return numbers;
    }
};

TEST_F(LongLists, AppendsAfterRemovalsKeepOrderAndCount) {
    fqCreateParser();
    ParseNode* list = fqCreateNode(NodeKind::InstructionBlock);
    std::vector<ParseNode*> nodes;
    std::vector<uint32_t> expected;
    auto append = [&](uint32_t number) {
        ParseNode* node = leaf(number);
        nodes.push_back(node);
        expected.push_back(number);
        fqAppendNode(list, node);
    };
    auto remove = [&](size_t index) {
        fqRemoveNode(list, nodes[index]);
        expected.erase(std::find(expected.begin(), expected.end(), nodes[index]->payload));
    };
    for (uint32_t i = 0; i < 40; ++i)
        append(i);
    remove(39); // the last child: the next append must not hang off the removed node
    append(100);
    remove(0); // the first child
    append(101);
    remove(20); // one in the middle
    append(102);
    for (uint32_t i = 0; i < 3; ++i)
        remove(40 + i); // back down through the short lengths, then up again
    for (uint32_t i = 200; i < 220; ++i)
        append(i);
    EXPECT_EQ(payloads(list), expected);
    EXPECT_EQ(list->count, expected.size());

    // Lists that grow side by side keep their own ends.
    ParseNode* first = fqCreateNode(NodeKind::InstructionBlock);
    ParseNode* second = fqCreateNode(NodeKind::InstructionBlock);
    std::vector<uint32_t> firstExpected, secondExpected;
    for (uint32_t i = 0; i < 30; ++i) {
        fqAppendNode(first, leaf(i));
        firstExpected.push_back(i);
        fqAppendNode(second, leaf(1000 + i));
        secondExpected.push_back(1000 + i);
    }
    EXPECT_EQ(payloads(first), firstExpected);
    EXPECT_EQ(payloads(second), secondExpected);
}

TEST_F(LongLists, NamesThatHashAlikeStayApartAndCaseDoesNot) {
    fqCreateParser();
    // Shift-and-add hashing gives these pairs one value; they are still different names.
    EXPECT_NE(fqCreateSymbol("m12"), fqCreateSymbol("m20"));
    EXPECT_NE(fqCreateSymbol("ab"), fqCreateSymbol("b_"));
    EXPECT_EQ(fqCreateSymbol("Counter"), fqCreateSymbol("COUNTER"));
    EXPECT_EQ(fqCreateSymbol("m12"), fqCreateSymbol("M12"));
    // Bytes from 0x80 up are not folded.
    EXPECT_NE(fqCreateSymbol("x\xC3\x89"), fqCreateSymbol("x\xC3\xA9"));
    EXPECT_STREQ(symbolName(fqCreateSymbol("mIxEd")), "mIxEd");
}

TEST_F(LongLists, ManyMethodsAndIdentifierLengthLimit) {
    std::string source = "module is M end;\nclass cA has\n";
    for (int i = 0; i < 500; ++i)
        source += "  M" + std::to_string(i) + "(a) do result := a; end;\n";
    source += "end;\n";
    ParseOutcome outcome = parse(source);
    ASSERT_EQ(outcome.reports, std::vector<std::string>{});
    ParseNode* methods = childAt(firstChild(outcome.parser->classes), 4);
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->count, 500);
    int index = 0;
    for (ParseNode* method = firstChild(methods); method != nullptr; method = nextSibling(method), ++index)
        EXPECT_STREQ(symbolName(nodeSymbol(childAt(method, 0))), ("M" + std::to_string(index)).c_str());
    EXPECT_EQ(index, 500);
    EXPECT_EQ(outcome.parser->messages->count, 500);

    std::string longName(256, 'n');
    outcome = parse("module is M end;\nprogram p() do " + longName + "; end;");
    EXPECT_EQ(outcome.reports, std::vector<std::string>{"2: too long identifier (" + longName + ")"});
    outcome = parse("module is M end;\nprogram p() do " + longName.substr(1) + "; end;");
    EXPECT_EQ(outcome.reports, std::vector<std::string>{});
}

TEST_F(LongLists, LargeFileReadsAsItsTextInMemory) {
    // Several times the size of one read, with a line that crosses each read boundary.
    std::string source = "module is M end;\nclass cA has\n";
    for (int i = 0; source.size() < 300000; ++i)
        source += "  F" + std::to_string(i) + "; -- \xC3\xA9t\xC3\xA9 " + std::string(i % 97, '-') + "\n";
    source += "end;\nobject o is cA with F0: \"caf\xC3\xA9\"; end;\n";
    std::string path = ::testing::TempDir() + "long_lists_large.q";
    std::ofstream(path, std::ios::binary) << source;
    ParseOutcome fromFile = parseFile(path);
    std::string fileTree = dumpUnits(fromFile.parser, true);
    ParseOutcome fromMemory = parse(source);
    EXPECT_EQ(fromFile.raised, kNoRaise);
    EXPECT_EQ(fromFile.reports, std::vector<std::string>{});
    EXPECT_EQ(dumpUnits(fromMemory.parser, true), fileTree);
    std::remove(path.c_str());
}

TEST_F(LongLists, SourceFromAPipeReadsAsItsTextInMemory) {
    // No regular file: nothing is read ahead, the scanner streams it.
    std::string source = "module is M end;\nclass cA has\n";
    for (int i = 0; i < 2000; ++i)
        source += "  F" + std::to_string(i) + "; -- caf\xC3\xA9\n";
    source += "end;\n";
    std::string path = ::testing::TempDir() + "long_lists_pipe.q";
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(path, std::ios::binary) << source; });
    ParseOutcome fromPipe = parseFile(path);
    writer.join();
    std::string pipeTree = dumpUnits(fromPipe.parser, true);
    ParseOutcome fromMemory = parse(source);
    EXPECT_EQ(fromPipe.raised, kNoRaise);
    EXPECT_EQ(fromPipe.reports, std::vector<std::string>{});
    EXPECT_EQ(dumpUnits(fromMemory.parser, true), pipeTree);
    std::remove(path.c_str());
}

} // namespace
