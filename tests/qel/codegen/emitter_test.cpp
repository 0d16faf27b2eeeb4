// The emitter: short and long forms, labels and their patching, and its limits.

#include "compile_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

using Bytes = std::vector<uint8_t>;

class Emitter : public CompileFixture {
  protected:
    // The bytes appended since fqBeginRoutine, the two length bytes left out.
    static Bytes appended() {
        // Code starts after the two length bytes, so the first byte here is at offset 2 of the
        // block. Read before fqEndRoutine, long jumps still hold label numbers.
        return Bytes(gqKernel->codeBuffer + 2, gqKernel->codeBuffer + gqKernel->codeLength);
    }
    // A finished block carries its own size in its first two bytes, which are kept in the answer.
    static Bytes blockBytes(const CodeBlock* block) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(block);
        return Bytes(bytes, bytes + readU16(bytes));
    }
    // Runs body under a handler and answers the code it raised.
    int32_t attempt(const std::function<void()>& body) {
        // Reported errors are reset on both sides, so one expected failure does not carry over
        // into the next.
        fqResetReportedErrors();
        int32_t code = raised(body);
        fqResetReportedErrors();
        return code;
    }
};

TEST_F(Emitter, OffsetsTakeTheShortFormUpTo255) {
    struct Row {
        uint8_t op;
        uint32_t value;
        Bytes expected;
    };
    // A value above 255 changes the opcode as well as the operand: fetch goes from 9 to 8, string
    // from 89 to 88. The operand is high byte first, so 300 is 1, 44.
    const Row rows[] = {
        {OP_FETCH, 255, {9, 255}},          {OP_FETCH, 256, {8, 1, 0}},    {OP_FETCH, 0, {9, 0}},
        {OP_NATIVE, 65535, {71, 255, 255}}, {OP_STRING, 300, {88, 1, 44}}, {OP_LINE, 7, {6, 7}},
    };
    for (const Row& row : rows) {
        fqBeginRoutine();
        fqAppendOffset(row.op, row.value);
        EXPECT_EQ(appended(), row.expected) << int(row.op) << " " << row.value;
    }
}

TEST_F(Emitter, IndexesValuesAndDataAreWrittenHighByteFirst) {
    fqBeginRoutine();
    // An index is one signed byte, so -3 is 0xFD. fqAppendValue writes four bytes without an
    // opcode, and the data's length of 3 takes in the closing zero.
    fqAppendIndex(OP_DROP, -3);
    fqAppendValue(0x01020304);
    fqAppendCode(OP_RETURN);
    const char text[] = "ab";
    fqAppendData(text, 3);
    EXPECT_EQ(appended(), (Bytes{41, 0xFD, 1, 2, 3, 4, 70, 'a', 'b', 0}));
}

TEST_F(Emitter, BackwardJumpsAreShortOnlyWithinByte255) {
    // A label placed at 200 and jumped to afterwards: two bytes.
    fqBeginRoutine();
    uint32_t label = fqGetLabel();
    // A new routine already has its two length bytes, so 198 bytes of filler put the label at 200.
    Bytes filler(198, OP_NOP);
    fqAppendData(filler.data(), 198);
    fqSetLabel(label);
    fqAppendLabel(OP_JUMP, label);
    Bytes code = appended();
    EXPECT_EQ(Bytes(code.end() - 2, code.end()), (Bytes{65, 200}));

    // Placed at 300: the long form carries the label number until the end patches it.
    fqBeginRoutine();
    uint32_t first = fqGetLabel();
    // The second label is used so that its number, 1, can be told from an unpatched zero. The
    // first is placed too, but no jump refers to it.
    uint32_t second = fqGetLabel();
    filler.assign(298, OP_NOP);
    fqAppendData(filler.data(), 298);
    fqSetLabel(second);
    fqAppendLabel(OP_JUMP, second);
    fqSetLabel(first);
    code = appended();
    EXPECT_EQ(Bytes(code.end() - 3, code.end()), (Bytes{64, 0, 1}));
    Bytes block = blockBytes(fqEndRoutine());
    // The label was placed at 2 + 298 = 300, which is 1, 44.
    EXPECT_EQ(Bytes(block.end() - 3, block.end()), (Bytes{64, 1, 44}));
    EXPECT_EQ(readU16(block.data()), block.size());
}

TEST_F(Emitter, ForwardJumpsAreAlwaysLongAndPatched) {
    fqBeginRoutine();
    uint32_t label = fqGetLabel();
    // Both instructions take three bytes, so the label falls at 2 + 3 + 3 = 8. That would fit in
    // one byte, but the place is not known when the jump is written, so two bytes are reserved.
    fqAppendLabel(OP_JUMP_FALSE, label);
    fqAppendLabel(OP_DO, label);
    fqSetLabel(label);
    fqAppendCode(OP_RETURN);
    EXPECT_EQ(blockBytes(fqEndRoutine()), (Bytes{0, 9, 68, 0, 8, 48, 0, 8, 70}));
}

TEST_F(Emitter, ConstantDataIsNeverPatched) {
    // A string whose bytes look like a long jump with label 0 stays as it is.
    fqBeginRoutine();
    uint32_t label = fqGetLabel();
    fqAppendOffset(OP_STRING, 4);
    const uint8_t data[] = {64, 0, 0, 0};
    fqAppendData(data, 4);
    fqAppendOffset(OP_INTEGERS, 4);
    // This integer has the same bytes as the string's data, 64, 0, 0, 0. Only the real jump at
    // byte 14 may change, to 17; if the string were patched as well, it would read 64, 0, 17, 0.
    fqAppendValue(0x40000000);
    fqAppendLabel(OP_JUMP, label);
    fqSetLabel(label);
    fqAppendCode(OP_RETURN);
    Bytes block = blockBytes(fqEndRoutine());
    EXPECT_EQ(block, (Bytes{0, 18, 89, 4, 64, 0, 0, 0, 97, 4, 64, 0, 0, 0, 64, 0, 17, 70}));
}

TEST_F(Emitter, TheSkipOverTheNameTableIsFollowed) {
    // Name-table bytes between the skip and its target are data, not jumps.
    fqBeginRoutine();
    // Takes number 0 and is never placed, so reading the table's 64, 0, 0 as a jump to label 0
    // would be an error. The skip holds label 1, which becomes 2 + 3 + 4 = 9.
    fqGetLabel();
    uint32_t code = fqGetLabel();
    fqAppendLabel(OP_SKIP, code);
    const uint8_t names[] = {1, 64, 0, 0};
    fqAppendData(names, 4);
    fqSetLabel(code);
    fqAppendCode(OP_RETURN);
    EXPECT_EQ(blockBytes(fqEndRoutine()), (Bytes{0, 10, 1, 0, 9, 1, 64, 0, 0, 70}));
}

TEST_F(Emitter, BlocksUpTo65535BytesAreAccepted) {
    fqBeginRoutine();
    // Two length bytes, 65532 of filler and the return make 65535, the largest size that the
    // two-byte length can state.
    Bytes filler(65532, OP_NOP);
    fqAppendData(filler.data(), static_cast<uint32_t>(filler.size()));
    fqAppendCode(OP_RETURN);
    EXPECT_EQ(gqKernel->codeLength, 65535u);
    EXPECT_EQ(blockBytes(fqEndRoutine()).size(), 65535u);

    // The byte is refused before anything is written, so the length stays as it was.
    EXPECT_EQ(attempt([] { fqAppendCode(OP_RETURN); }), kReportedErrors);
    EXPECT_EQ(gqKernel->codeLength, 65535u);
}

TEST_F(Emitter, LimitsReportTooLongRoutine) {
    std::vector<std::string> texts;
    setParserReportObserver(
        [](void* context, bool, const char*, int32_t, const char* text) {
            static_cast<std::vector<std::string>*>(context)->push_back(text);
        },
        &texts);
    fqBeginRoutine();
    // Labels are numbered from 0 in each routine, and after kLabelCount of them the next request
    // is an error.
    for (uint32_t i = 0; i < kLabelCount; ++i)
        EXPECT_EQ(fqGetLabel(), i);
    EXPECT_EQ(attempt([] { fqGetLabel(); }), kReportedErrors);

    fqBeginRoutine();
    // With the length bytes this fills the block to 65535, so neither the four-byte value nor the
    // three-byte long fetch fits. Together with the refused label that makes the three reports.
    Bytes filler(65533, OP_NOP);
    fqAppendData(filler.data(), static_cast<uint32_t>(filler.size()));
    EXPECT_EQ(attempt([] { fqAppendValue(1); }), kReportedErrors);
    EXPECT_EQ(attempt([] { fqAppendOffset(OP_FETCH, 300); }), kReportedErrors);
    EXPECT_EQ(texts, (std::vector<std::string>{"too long routine", "too long routine", "too long routine"}));
}

TEST_F(Emitter, AJumpToALabelNeverPlacedIsAnError) {
    std::vector<std::string> texts;
    setParserReportObserver(
        [](void* context, bool, const char*, int32_t, const char* text) {
            static_cast<std::vector<std::string>*>(context)->push_back(text);
        },
        &texts);
    fqBeginRoutine();
    uint32_t label = fqGetLabel();
    fqAppendLabel(OP_JUMP, label);
    fqAppendCode(OP_RETURN);
    // Writing the jump succeeds, since the label could still be placed later; only fqEndRoutine,
    // which puts in the targets, can tell that it was not.
    EXPECT_EQ(attempt([] { fqEndRoutine(); }), kReportedErrors);
    EXPECT_EQ(texts, std::vector<std::string>{"jump to label 0 that is never placed"});
}

} // namespace
