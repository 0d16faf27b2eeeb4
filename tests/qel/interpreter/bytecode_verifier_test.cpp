// The code verifier accepts well-formed routines and refuses malformed blocks.

#include <functional>
#include <vector>

#include "interpreter/bytecode_verifier.h"
#include "interpreter/code_builder.h"
#include "interpreter/routine_quickening.h"
#include "kernel_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Feeds code blocks to the verifier and checks what it says about them. verifyCode answers a fault
// text, empty for an accepted block, while fqVerifyCode turns a fault into an error report and a
// raised code. CodeBuilder assembles the blocks, and wellFormed supplies the good one that several
// tests damage by changing or cutting bytes. The limits sit close to the values used, so that 9
// and 3 pass where 10 and 4 are refused.
const CodeLimits kLimits{10, 3}; // ten reference slots, natives 1 to 3

// A small well-formed routine of one parameter and one local, with a loop and a handler.
std::vector<uint8_t> wellFormed() {
    CodeBuilder code;
    // Labels exist before they are placed, because done and undo are jumped to ahead of their
    // position.
    auto loop = code.newLabel(), done = code.newLabel(), undo = code.newLabel();
    code.prologue(1, 1);
    code.jumpTo(OP_DO_LONG, undo);
    code.place(loop).opByte(OP_LOAD_SLOT, 3).jumpTo(OP_JUMP_FALSE_LONG, done);
    // Slot 9 is the last of the ten allowed, and -1 is the single local.
    code.paired(OP_FETCH_LONG, 9).opByte(OP_SAVE_SLOT, -1).string("text").vector(OP_INTEGERS_LONG, {1, 2});
    code.word(OP_INTEGER, 7).op(OP_BINARY_PLUS).jumpTo(OP_JUMP_LONG, loop);
    code.place(done).op(OP_DONE).epilogue(1);
    // The block may end here, since OP_RAISE does not pass control on; a block ending in OP_NONE
    // is refused below.
    code.place(undo).op(OP_RAISE);
    return code.finish();
}

TEST(BytecodeVerifier, AcceptsWellFormedRoutines) {
    EXPECT_EQ(verifyCode(wellFormed(), kLimits), "");
    CodeBuilder native;
    native.prologue(0, 0).paired(OP_NATIVE_LONG, 3).op(OP_RETURN);
    EXPECT_EQ(verifyCode(native.finish(), kLimits), "");
    // With its NUL the text takes 300 bytes, more than a single length byte can count.
    CodeBuilder longString;
    longString.prologue(0, 0).string(std::string(299, 'x')).op(OP_RETURN);
    EXPECT_EQ(verifyCode(longString.finish(), kLimits), "");
}

TEST(BytecodeVerifier, RefusesMalformedBlocks) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        // Searched for as a part of the fault text, not compared with the whole.
        const char* expected;
    };
    auto routine = [](std::function<void(CodeBuilder&)> body) {
        // body is captured by value, because the parameter is gone by the time the case table
        // calls make.
        return [body] {
            CodeBuilder code;
            code.prologue(1, 1);
            body(code);
            return code.finish();
        };
    };
    const std::vector<Case> cases = {
        {"jump into an operand", routine([](CodeBuilder& c) {
             // The operand starts one byte after the opcode, so position + 2 is its second byte:
             // inside the block, but not the start of an instruction.
             auto inside = static_cast<uint8_t>(c.position() + 2);
             c.word(OP_INTEGER, 7).bytes({OP_JUMP_LONG, 0, inside});
         }),
         "jump target is not an instruction"},
        {"jump past the end", routine([](CodeBuilder& c) {
             c.bytes({OP_JUMP, 200}).op(OP_RETURN);
         }),
         "jump target is not an instruction"},
        {"jump into the name table", routine([](CodeBuilder& c) {
             c.bytes({OP_JUMP, 5}).op(OP_RETURN);
         }),
         "jump target is not an instruction"},
        {"reference slot out of range",
         routine([](CodeBuilder& c) { c.paired(OP_FETCH_LONG, 10).op(OP_RETURN); }),
         "reference slot out of range"},
        {"local out of range", routine([](CodeBuilder& c) { c.opByte(OP_LOAD_SLOT, -2).op(OP_RETURN); }),
         "call slot out of range"},
        {"argument out of range", routine([](CodeBuilder& c) { c.opByte(OP_SAVE_SLOT, 4).op(OP_RETURN); }),
         "call slot out of range"},
        {"unknown selector", routine([](CodeBuilder& c) { c.paired(OP_NATIVE_LONG, 4).op(OP_RETURN); }),
         "unknown native selector"},
        {"selector zero", routine([](CodeBuilder& c) { c.paired(OP_NATIVE_LONG, 0).op(OP_RETURN); }),
         "unknown native selector"},
        {"truncated operand", routine([](CodeBuilder& c) {
             // The return comes first, so the cut instruction can't be reached; it must be refused
             // all the same. The next case does likewise.
             c.op(OP_RETURN).bytes({OP_INTEGER, 0, 0});
         }),
         "truncated operand"},
        {"truncated string", routine([](CodeBuilder& c) {
             c.op(OP_RETURN).bytes({OP_STRING, 9, 'a'});
         }),
         "constant runs past the block"},
        {"string without NUL", routine([](CodeBuilder& c) {
             // The length counts the NUL, so with length 2 the 'b' stands where the zero byte
             // should be.
             c.bytes({OP_STRING, 2, 'a', 'b'}).op(OP_RETURN);
         }),
         "string constant without its terminating NUL"},
        {"ragged vector", routine([](CodeBuilder& c) {
             c.bytes({OP_INTEGERS, 3, 0, 0, 0}).op(OP_RETURN);
         }),
         "vector constant not a whole number of elements"},
        {"invalid opcode 87", routine([](CodeBuilder& c) { c.bytes({87}).op(OP_RETURN); }), "invalid opcode"},
        {"opcode above 134", routine([](CodeBuilder& c) { c.bytes({135}).op(OP_RETURN); }), "invalid opcode"},
        {"quick opcode (interpreter only)",
         routine([](CodeBuilder& c) { c.bytes({quickOpcode(QuickShape::stacked, 0)}).op(OP_RETURN); }),
         "invalid opcode"},
        {"falls off the end", routine([](CodeBuilder& c) { c.op(OP_NONE); }), "control runs off the end"},
        {"extras mismatch", routine([](CodeBuilder& c) { c.opByte(OP_PUSH_EXTRA, 0).op(OP_RETURN); }),
         "extra arguments do not follow"},
        {"length word wrong",
         [] {
             // Byte 1 is the low half of the length word, so the block now claims a size it does
             // not have.
             auto b = wellFormed();
             b[1] += 1;
             return b;
         },
         "length does not match"},
        {"empty block",
         [] {
             // The length word says 2, which agrees with the size, so the block fails for being
             // too short and not for a mismatch.
             return std::vector<uint8_t>{0, 2};
         },
         "too short"},
    };
    for (const Case& c : cases) {
        std::string fault = verifyCode(c.make(), kLimits);
        EXPECT_NE(fault.find(c.expected), std::string::npos) << c.name << ": " << fault;
    }
}

class VerifierReports : public KernelFixture {};

TEST_F(VerifierReports, ARefusedBlockIsReportedAndRaisesReportedErrors) {
    // Clears earlier counts, so that the 1 expected below can only come from this block.
    fqResetReportedErrors();
    std::vector<uint8_t> bad = wellFormed();
    // 87 is refused as an opcode in the table above. Only a byte's value changes, so the length
    // word still matches.
    bad.back() = 87;
    EXPECT_EQ(raisedCode(machine, [&] { fqVerifyCode(machine, "cWidget.Resize", bad, kLimits); }),
              kReportedErrors);
    EXPECT_EQ(fqReportedErrorCount(), 1);
    // The count is still 1 here, so this also shows that an earlier error does not make a good
    // block raise.
    EXPECT_EQ(raisedCode(machine, [&] { fqVerifyCode(machine, "cWidget.Resize", wellFormed(), kLimits); }),
              kNoRaise);
}

// Every truncation of a good block is refused without reading past it.
TEST(BytecodeVerifier, EveryTruncationIsRefused) {
    std::vector<uint8_t> block = wellFormed();
    for (size_t size = 0; size < block.size(); ++size) {
        std::vector<uint8_t> cut(block.begin(), block.begin() + size);
        // Sizes 0 and 1 have no room for a length word.
        if (size >= 2) {
            // The length word is rewritten, high byte first, to match the cut; otherwise the
            // mismatch alone would refuse each one and the other checks would go untried. A cut of
            // 40 bytes gets 0 and 40.
            cut[0] = static_cast<uint8_t>(size >> 8);
            cut[1] = static_cast<uint8_t>(size);
        }
        // A cut between two instructions must fail too: once OP_DO_LONG is inside it, the handler
        // it points to at the end of the block is missing.
        EXPECT_NE(verifyCode(cut, kLimits), "") << "size " << size;
    }
}

} // namespace
