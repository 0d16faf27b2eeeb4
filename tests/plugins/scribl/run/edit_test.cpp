// INSERTTEXT, REMOVETEXT and GETTEXT: the text and block buffers byte for byte after each
// edit, ranges refused before any change, and failed inserts that leave the field as it was.
#include "layout_fixture.h"

namespace scribl_test {
namespace {

// "ab\rcd": paragraph 0 "ab\r" in styles 0 then 1 from offset 1, paragraph 1 "cd" in style 0.
FieldPlan twoParagraphs() {
    // The carriage return at offset 2 belongs to paragraph 0, so the second block begins at 3. Run
    // offsets count from the start of the whole text, not from their block.
    FieldPlan plan;
    plan.text = "ab\rcd";
    plan.paragraphs = {Paragraph{}, Paragraph{}};
    plan.styles = {Style{}, Style{.size = 24}, Style{.face = 1}};
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}};
    return plan;
}

// The helpers work on the field in roots[kField]. insert also overwrites roots[kScratch], so a
// test that keeps an object there must hold it elsewhere before it inserts.
class EditTest : public LayoutTest {
  protected:
    // Gives the raw stored bytes, including the zero that ends the buffer. That is why
    // expectations append '\0' to the text.
    std::string text() {
        std::vector<uint8_t> bytes = bufferData(&roots[kField], S::Q_TEXTBUFFER);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string blocks() { return hex(bufferData(&roots[kField], S::Q_BLOCKBUFFER)); }
    int32_t insert(const std::string& inserted, int32_t offset, Value* answer = nullptr) {
        roots[kScratch] = string(inserted);
        return send(S::Q_INSERTTEXT, roots[kField], {roots[kScratch], makeInteger(offset)}, answer);
    }
    // The length comes first and the offset second, as REMOVETEXT takes them: remove(2, 1) on
    // "ab\rcd" takes out "b\r" and leaves "acd".
    int32_t remove(int32_t length, int32_t offset) {
        return send(S::Q_REMOVETEXT, roots[kField], {makeInteger(length), makeInteger(offset)});
    }
};

TEST_F(EditTest, InsertionsMoveWhatBeginsAfterTheOffset) {
    struct Case {
        const char* what;
        std::string inserted;
        int32_t offset;
        std::string text;
        std::vector<Block> blocks;
    };
    // A block or run moves by the inserted length when it begins after the offset, and stays when
    // it begins exactly there. With "XY" at 1, the run at 1 stays and takes in the new text, while
    // the block at 3 moves to 5. With "XY" at 0, the run at 1 moves to 3. At 3 the second block
    // stays put and grows at its front.
    const Case cases[] = {
        {"at a run boundary: the run there grows",
         "XY",
         1,
         "aXYb\rcd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{5, 1, {BlockRun{5, 0}}}}},
        {"at 0: the first run grows",
         "XY",
         0,
         "XYab\rcd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{3, 1}}}, Block{5, 1, {BlockRun{5, 0}}}}},
        {"at a block's start: it joins that block",
         "XY",
         3,
         "ab\rXYcd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
        {"at the end: only the sentinel moves",
         "XY",
         5,
         "ab\rcdXY",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
        {"a carriage return makes no block",
         "\r",
         4,
         "ab\rc\rd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
        {"empty",
         "",
         2,
         "ab\rcd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUpField(twoParagraphs());
        Value answer{};
        ASSERT_EQ(insert(c.inserted, c.offset, &answer), 0);
        // The answer counts stored bytes. It equals the size of the argument here because the
        // inserted strings are plain ASCII.
        EXPECT_EQ(answer, makeInteger(static_cast<int32_t>(c.inserted.size())));
        EXPECT_EQ(text(), c.text + '\0');
        // The text length is passed without the closing zero, and the expected sentinel follows
        // from it. The empty insertion must therefore leave the sentinel where it was.
        EXPECT_EQ(blocks(), hex(blockBytes(c.blocks, static_cast<int32_t>(c.text.size()))));
    }
}

TEST_F(EditTest, RemovalsKeepBlocksAndRunsInStep) {
    // Three runs over one block: "ab" in style 0, "cd" in style 1 and "ef" in style 0 again. The
    // outer two share a style, which shows whether a removal between them merges runs.
    FieldPlan threeRuns = plain("abcdef");
    threeRuns.styles = {Style{}, Style{.size = 24}};
    threeRuns.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{2, 1}, BlockRun{4, 0}}}};
    // Each paragraph has a style of its own, so the style left after a removal tells which
    // paragraph the surviving run came from.
    FieldPlan threeParagraphs = plain("ab\rc\rd");
    threeParagraphs.paragraphs = {Paragraph{}, Paragraph{}, Paragraph{}};
    threeParagraphs.styles = {Style{}, Style{.size = 24}, Style{.face = 1}};
    threeParagraphs.blocks = {Block{0, 0, {BlockRun{0, 0}}}, Block{3, 1, {BlockRun{3, 1}}},
                              Block{5, 2, {BlockRun{5, 2}}}};
    struct Case {
        const char* what;
        FieldPlan field;
        int32_t length, offset;
        std::string text;
        std::vector<Block> blocks;
    };
    // Blocks that begin after the offset, up to and including the end of the range, join the block
    // before them. Removing 2 bytes at 1 takes out the carriage return, so the block at 3 goes,
    // its run moves to 1, and the old run at 1 is dropped as empty. The joined block keeps the
    // first paragraph's index, even when all of that paragraph's text went. Runs of equal style
    // that come to touch stay separate: "abef" still has runs at 0 and 2, both in style 0. A block
    // beginning at the offset itself stays, even with no text left.
    const Case cases[] = {
        {"a whole run leaves no empty run",
         threeRuns,
         2,
         2,
         "abef",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{2, 0}}}}},
        {"inside a run",
         threeRuns,
         1,
         2,
         "abdef",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{2, 1}, BlockRun{3, 0}}}}},
        {"across a carriage return: the first paragraph's block",
         twoParagraphs(),
         2,
         1,
         "acd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 0}}}}},
        {"a whole paragraph with its carriage return",
         twoParagraphs(),
         3,
         0,
         "cd",
         {Block{0, 0, {BlockRun{0, 0}}}}},
        {"a block wholly inside the range",
         threeParagraphs,
         3,
         2,
         "abd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{2, 2}}}}},
        {"everything: one block, its last run", twoParagraphs(), 5, 0, "", {Block{0, 0, {BlockRun{0, 0}}}}},
        {"nothing",
         twoParagraphs(),
         0,
         2,
         "ab\rcd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
        {"the last paragraph's text: its block stays",
         twoParagraphs(),
         2,
         3,
         "ab\r",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUpField(c.field);
        ASSERT_EQ(remove(c.length, c.offset), 0);
        EXPECT_EQ(text(), c.text + '\0');
        EXPECT_EQ(blocks(), hex(blockBytes(c.blocks, static_cast<int32_t>(c.text.size()))));
    }
}

// A stored block with no text of its own keeps its last run through the empty-run pass.
TEST_F(EditTest, AnEmptyStoredBlockKeepsItsLastRun) {
    // Blocks 1 and 2 both begin at 3, so block 1 covers no text although it stores two runs.
    FieldPlan plan = plain("ab\rcd");
    plan.paragraphs = {Paragraph{}, Paragraph{}, Paragraph{}};
    plan.styles = {Style{}, Style{.size = 24}};
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}}}, Block{3, 1, {BlockRun{3, 0}, BlockRun{3, 1}}},
                   Block{3, 2, {BlockRun{3, 1}}}};
    setUpField(plan);
    // Only the "d" goes, which lies in block 2, yet block 1 loses its first run as well: the
    // empty-run pass reaches blocks outside the removed range. Of the runs at 3 in styles 0 and 1,
    // the last one, style 1, remains.
    ASSERT_EQ(remove(1, 4), 0);
    EXPECT_EQ(blocks(), hex(blockBytes({Block{0, 0, {BlockRun{0, 0}}}, Block{3, 1, {BlockRun{3, 1}}},
                                        Block{3, 2, {BlockRun{3, 1}}}},
                                       4)));
}

TEST_F(EditTest, RangesOutsideTheTextAreRefusedBeforeAnyChange) {
    struct Case {
        uint16_t message;
        int32_t first, second;
    };
    // For an insertion, first is the offset and second is unused; for a removal they are length
    // and offset. The text has 5 bytes, so 5 is the last valid offset and 6 is refused, even for a
    // removal of length 0. Length 4 at offset 2 is refused because it would end at 6.
    const Case cases[] = {
        {S::Q_INSERTTEXT, -1, 0}, {S::Q_INSERTTEXT, 6, 0}, {S::Q_REMOVETEXT, -1, 0}, {S::Q_REMOVETEXT, 1, -1},
        {S::Q_REMOVETEXT, 4, 2},  {S::Q_REMOVETEXT, 6, 0}, {S::Q_REMOVETEXT, 0, 6},
    };
    // One field serves all the cases, since a refused edit must leave it as it was. A change made
    // by one case would also show in those after it.
    setUpField(twoParagraphs());
    std::string textBefore = text(), blocksBefore = blocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        int32_t code = c.message == S::Q_INSERTTEXT ? insert("x", c.first) : remove(c.first, c.second);
        EXPECT_EQ(code, qel::kRuntimeFailure);
        EXPECT_EQ(text(), textBefore);
        EXPECT_EQ(blocks(), blocksBefore);
    }
}

TEST_F(EditTest, GetTextAnswersTheRangeOrNone) {
    struct Case {
        FieldPlan field;
        int32_t from, to;
        const char* expected; // null: NONE
    };
    // The range runs from the first offset up to but not including the second, counted in stored
    // bytes, while the answer is UTF-8: the four Japanese bytes come back as two characters in six
    // bytes. An empty range gives an empty string, not NONE.
    const Case cases[] = {
        {twoParagraphs(), 0, 5, "ab\rcd"},
        {twoParagraphs(), 3, 3, ""},
        {twoParagraphs(), 1, 4, "b\rc"},
        {plain("caf\x8E"), 0, 4, "caf\xC3\xA9"},
        {japanese("\x93\xFA\x96\x7B"), 0, 4, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {twoParagraphs(), -1, 2, nullptr},
        {twoParagraphs(), 3, 2, nullptr},
        {twoParagraphs(), 0, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        setUpField(c.field);
        Value answer{};
        // A bad range is no error here: the call still returns 0 and NONE is the whole signal,
        // unlike the edits, which raise.
        ASSERT_EQ(send(S::Q_GETTEXT, roots[kField], {makeInteger(c.from), makeInteger(c.to)}, &answer), 0);
        if (c.expected == nullptr) {
            EXPECT_EQ(answer.tag, qel::kTagNone);
        } else {
            EXPECT_EQ(textOf(answer), c.expected);
        }
    }
}

// GETTEXT ends only its own lock: when its conversion fails (a script without a
// converter), a lock its caller holds is still held afterwards.
TEST_F(EditTest, GetTextLeavesACallersLockHeld) {
    setUpField(twoParagraphs());
    checkRest = false;
    roots[kScratch] = field(roots[kField], S::Q_TEXTBUFFER);
    ASSERT_EQ(send(S::Q_LOCK, roots[kScratch]), 0);
    // Set once the field is built and the caller's lock is held, so that the conversion fails
    // while both locks are in play. GETTEXT reports this failure as NONE too, with code 0.
    setField(roots[kField], S::Q_CHARACTERSET, makeInteger(11));
    Value answer{};
    ASSERT_EQ(send(S::Q_GETTEXT, roots[kField], {makeInteger(0), makeInteger(2)}, &answer), 0);
    EXPECT_EQ(answer.tag, qel::kTagNone);
    roots[kScratch] = field(roots[kField], S::Q_TEXTBUFFER);
    ASSERT_EQ(send(S::Q_ISLOCKED, roots[kScratch], {}, &answer), 0);
    EXPECT_EQ(answer, gqTrue);
    ASSERT_EQ(send(S::Q_UNLOCK, roots[kScratch]), 0);
    // With the caller's lock released, the count must be back at its resting value.
    EXPECT_EQ(machine->collectCount, rest);
}

TEST_F(EditTest, TextTheScriptLacksBecomesQuestionMarks) {
    setUpField(plain("ab"));
    Value answer{};
    ASSERT_EQ(insert("\xE6\x97\xA5\xE6\x9C\xAC", 1, &answer), 0);
    // Six UTF-8 bytes went in as two characters, and each became one "?". The answer is the two
    // bytes stored, not the six passed.
    EXPECT_EQ(answer, makeInteger(2));
    EXPECT_EQ(text(), std::string("a??b") + '\0');
}

// A field whose script has no converter refuses at once, unchanged.
TEST_F(EditTest, AFieldWithoutAConverterRefusesAtOnce) {
    FieldPlan symbol = plain("ab");
    symbol.characterSet = 11;
    setUpField(symbol);
    std::string textBefore = text(), blocksBefore = blocks();
    EXPECT_EQ(insert("x", 1), qel::kRuntimeFailure);
    EXPECT_EQ(text(), textBefore);
    EXPECT_EQ(blocks(), blocksBefore);
}

// A block buffer that raises once the text went in: the text is taken out again and "?"
// tried once; when that fails as well, the error goes on with the field as it was.
TEST_F(EditTest, ABlockBufferFailingAfterTheInsertion) {
    // The flaky buffer raises this code and the test expects the same one from the insertion, so
    // the error must come through unchanged.
    constexpr int32_t kFailure = 0x4242;
    struct Case {
        Value failUntil;
        int32_t code;
        std::string text;
        std::vector<Block> blocks;
    };
    // With both bounds at 2 the failure is over by the retry, so a single "?" stands in for all of
    // "xyz" and the answer is 1. With an empty Value the retry fails as well.
    const Case cases[] = {
        {makeInteger(2),
         0,
         "ab\r?cd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
        {Value{},
         kFailure,
         "ab\rcd",
         {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        setUpField(twoParagraphs());
        // The flaky buffer is an object of the harness's module.
        roots[kScratch] = field(roots[kField], S::Q_BLOCKBUFFER);
        ASSERT_EQ(run([&] {
                      roots[kItems] = qel::fqCreate(machine, Q_CFLAKYBUFFER);
                      qel::fqPutField(machine, roots[kItems], Q_INNER, roots[kScratch]);
                      qel::fqPutField(machine, roots[kItems], Q_FAILURE, makeInteger(kFailure));
                      // From the lock after the insertion.
                      qel::fqPutField(machine, roots[kItems], Q_FAILFROM, makeInteger(2));
                      qel::fqPutField(machine, roots[kItems], Q_FAILUNTIL, c.failUntil);
                  }),
                  0);
        setField(roots[kField], S::Q_BLOCKBUFFER, roots[kItems]);
        Value answer{};
        EXPECT_EQ(insert("xyz", 3, &answer), c.code);
        if (c.code == 0) {
            EXPECT_EQ(answer, makeInteger(1));
        }
        EXPECT_EQ(text(), c.text + '\0');
        // The inner buffer is read directly, because the wrapper may still raise. It has to be
        // fetched through the wrapper, since insert has replaced roots[kScratch].
        ASSERT_EQ(run([&] { roots[kItems] = qel::fqGetField(machine, roots[kItems], Q_INNER); }), 0);
        EXPECT_EQ(hex(dataOf(&roots[kItems])),
                  hex(blockBytes(c.blocks, static_cast<int32_t>(c.text.size()))));
    }
}

// A block buffer that raises when REMOVETEXT writes it: the removed bytes go back into the
// text and the error goes on.
TEST_F(EditTest, ARemovalWhoseBlocksFailPutsTheTextBack) {
    constexpr int32_t kFailure = 0x4343;
    setUpField(twoParagraphs());
    std::string textBefore = text(), blocksBefore = blocks();
    roots[kScratch] = field(roots[kField], S::Q_BLOCKBUFFER);
    ASSERT_EQ(run([&] {
                  roots[kItems] = qel::fqCreate(machine, Q_CFLAKYBUFFER);
                  qel::fqPutField(machine, roots[kItems], Q_INNER, roots[kScratch]);
                  qel::fqPutField(machine, roots[kItems], Q_FAILURE, makeInteger(kFailure));
                  qel::fqPutField(machine, roots[kItems], Q_FAILFROM, makeInteger(2)); // the write
              }),
              0);
    setField(roots[kField], S::Q_BLOCKBUFFER, roots[kItems]);
    // The range covers "b\rc" and crosses a paragraph end, so success would have changed both the
    // text and the number of blocks.
    EXPECT_EQ(remove(3, 1), kFailure);
    EXPECT_EQ(text(), textBefore);
    ASSERT_EQ(run([&] { roots[kItems] = qel::fqGetField(machine, roots[kItems], Q_INNER); }), 0);
    EXPECT_EQ(hex(dataOf(&roots[kItems])), blocksBefore);
}

TEST_F(EditTest, AMalformedBlockBufferIsRefusedBeforeTheTextChanges) {
    setUpField(twoParagraphs());
    std::string textBefore = text();
    // A run count past the buffer's end.
    setField(roots[kField], S::Q_BLOCKBUFFER, bufferWith(blockBytes({Block{0, 0, {}}}, 5)));
    std::vector<uint8_t> broken = bufferData(&roots[kField], S::Q_BLOCKBUFFER);
    // Byte 15 is the low byte of the run count that closes the first 16-byte record. The block now
    // claims nine runs, while just the sentinel record follows it.
    broken[15] = 9;
    setField(roots[kField], S::Q_BLOCKBUFFER, bufferWith(broken));
    EXPECT_EQ(insert("x", 1), qel::kRuntimeFailure);
    EXPECT_EQ(remove(1, 1), qel::kRuntimeFailure);
    EXPECT_EQ(text(), textBefore);
}

} // namespace
} // namespace scribl_test
