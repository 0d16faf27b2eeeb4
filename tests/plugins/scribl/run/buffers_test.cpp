// Byte buffers of both kinds (cDataHandle: a Memory Manager block; cDataVector: a heap
// vector): copies and moves against a model, locks, range and tag checks, and the data
// size the module keeps. Every case runs with the Memory Manager's moving switch off and
// on; no native may leave a lock behind.

#include <toolbox/memory.h>

#include <cstring>

#include "scribl_fixture.h"

namespace scribl_test {
namespace {

using qel::makeInteger;

struct Kind {
    const char* name;
    uint16_t classId;
    bool vector;
};
constexpr Kind kHandleKind{"cDataHandle", S::Q_CDATAHANDLE, false};
constexpr Kind kVectorKind{"cDataVector", S::Q_CDATAVECTOR, true};

struct BufferCase {
    Kind kind;
    bool moving; // the Memory Manager moves unlocked blocks on every resize
};

class Buffers : public ScriblTest, public ::testing::WithParamInterface<BufferCase> {
  protected:
    void SetUp() override {
        ScriblTest::SetUp();
        toolbox::memory::SetMoveUnlockedBlocksOnResize(GetParam().moving);
    }
    void TearDown() override {
        for (int root : {1, 2})
            if (roots[root].tag == qel::kTagObject) send(S::Q_TERMINATE, roots[root]);
        toolbox::memory::SetMoveUnlockedBlocksOnResize(false);
        ScriblTest::TearDown();
    }
    // A new buffer of the case's kind with initial bytes of storage, growing by increment.
    Value create(int32_t initial, int32_t increment) {
        Value buffer = make(GetParam().kind.classId);
        roots[7] = buffer;
        Value created{};
        EXPECT_EQ(send(S::Q_CREATE, roots[7], {makeInteger(initial), makeInteger(increment)}, &created), 0);
        return created;
    }
    int32_t integerAnswer(uint16_t id, Value receiver) {
        Value answer{};
        EXPECT_EQ(send(id, receiver, {}, &answer), 0);
        EXPECT_EQ(answer.tag, qel::kTagInteger);
        return qel::integerOf(answer);
    }
    bool booleanAnswer(uint16_t id, Value receiver) {
        Value answer{};
        EXPECT_EQ(send(id, receiver, {}, &answer), 0);
        EXPECT_EQ(answer.tag, qel::kTagBoolean);
        return answer.payload != 0;
    }
    // The whole storage of the buffer in *buffer (a root), read with GETAT.
    std::vector<uint8_t> storageOf(const Value* buffer) {
        int32_t size = integerAnswer(S::Q_GETBUFFERSIZE, *buffer);
        LentBytes& out = lend(std::vector<uint8_t>(size));
        EXPECT_EQ(send(S::Q_GETAT, *buffer, {out.pointer(), makeInteger(size), makeInteger(0)}), 0);
        return out.bytes;
    }
};

// The natives' operations, each also applied to a model of the storage when it succeeds.
enum class Op { PutAt, GetAt, Munger, Resize };
struct Step {
    const char* what;
    Op op;
    int source; // PutAt/GetAt: which lent bytes (0: 8 bytes, 1: 4 bytes); Munger: from
    int32_t count;
    int32_t offset; // Munger: to; Resize: the size
    int32_t code;
};

TEST_P(Buffers, CopiesAndMovesFollowTheModel) {
    roots[1] = create(8, 8);
    LentBytes* lent[] = {&lend("ABCDEFGH"), &lend("wxyz")};
    std::vector<uint8_t> model(8, 0);
    size_t known = 0; // bytes of the model whose value is known
    const int32_t kFail = qel::kRuntimeFailure;
    const Step steps[] = {
        {"fill", Op::PutAt, 0, 8, 0, 0},
        {"put inside", Op::PutAt, 1, 4, 4, 0},
        {"move up, overlapping", Op::Munger, 0, 7, 1, 0},
        {"move down, overlapping", Op::Munger, 2, 6, 0, 0},
        {"move nothing", Op::Munger, 3, 0, 3, 0},
        {"put nothing at the end", Op::PutAt, 0, 0, 8, 0},
        {"get nothing", Op::GetAt, 1, 0, 0, 0},
        {"get some", Op::GetAt, 0, 5, 3, 0},
        {"put more than the pointer has", Op::PutAt, 1, 5, 0, kFail},
        {"put past the storage", Op::PutAt, 0, 8, 1, kFail},
        {"put a negative count", Op::PutAt, 0, -1, 0, kFail},
        {"put at a negative offset", Op::PutAt, 0, 1, -1, kFail},
        {"get more than the pointer holds", Op::GetAt, 1, 5, 0, kFail},
        {"get past the storage", Op::GetAt, 0, 2, 7, kFail},
        {"move from past the storage", Op::Munger, 7, 2, 0, kFail},
        {"move to past the storage", Op::Munger, 0, 2, 7, kFail},
        {"move a negative count", Op::Munger, 0, -1, 0, kFail},
        {"grow", Op::Resize, 0, 0, 16, 0},
        {"put into the new tail", Op::PutAt, 0, 8, 8, 0},
        {"shrink", Op::Resize, 0, 0, 4, 0},
        {"resize to a negative size", Op::Resize, 0, 0, -1, kFail},
        {"get from what is left", Op::GetAt, 0, 4, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        bool copies = step.op == Op::PutAt || step.op == Op::GetAt;
        LentBytes& bytes = *lent[copies ? step.source : 0];
        int32_t code = 0;
        switch (step.op) {
        case Op::PutAt:
            code = send(S::Q_PUTAT, roots[1],
                        {bytes.pointer(), makeInteger(step.count), makeInteger(step.offset)});
            if (code == 0 && step.count > 0) {
                std::memcpy(model.data() + step.offset, bytes.bytes.data(), step.count);
                known = std::max(known, size_t(step.offset + step.count));
            }
            break;
        case Op::GetAt: {
            std::vector<uint8_t> before = bytes.bytes;
            code = send(S::Q_GETAT, roots[1],
                        {bytes.pointer(), makeInteger(step.count), makeInteger(step.offset)});
            if (code == 0) std::memcpy(before.data(), model.data() + step.offset, step.count);
            EXPECT_EQ(hex(bytes.bytes), hex(before));
            bytes.bytes.assign(step.source == 0 ? 8 : 4, 0);
            std::memcpy(bytes.bytes.data(), step.source == 0 ? "ABCDEFGH" : "wxyz", bytes.bytes.size());
            break;
        }
        case Op::Munger:
            code = send(S::Q_MUNGER, roots[1],
                        {makeInteger(step.source), makeInteger(step.offset), makeInteger(step.count)});
            if (code == 0 && step.count > 0)
                std::memmove(model.data() + step.offset, model.data() + step.source, step.count);
            break;
        case Op::Resize:
            code = send(S::Q_SETBUFFERSIZE, roots[1], {makeInteger(step.offset)});
            if (code == 0) {
                model.resize(step.offset, 0);
                known = std::min(known, model.size());
            }
            break;
        }
        EXPECT_EQ(code, step.code);
        std::vector<uint8_t> storage = storageOf(&roots[1]);
        ASSERT_EQ(storage.size(), model.size());
        storage.resize(known);
        EXPECT_EQ(hex(storage), hex(std::vector<uint8_t>(model.begin(), model.begin() + known)));
    }
}

// Wrong tags of the arguments, of BUFFER and forged POINTERs raise, and leave no lock.
TEST_P(Buffers, WrongTagsAndForgedPointersRaise) {
    roots[1] = create(8, 8);
    LentBytes& bytes = lend("ABCDEFGH");
    Value forged = qel::makeValue(qel::kTagPointer, bytes.id ^ 0x00100000u);
    struct Case {
        const char* what;
        uint16_t message;
        std::vector<Value> arguments;
    };
    const std::vector<Case> cases = {
        {"PUTAT from an INTEGER", S::Q_PUTAT, {makeInteger(1), makeInteger(1), makeInteger(0)}},
        {"PUTAT a BOOLEAN count", S::Q_PUTAT, {bytes.pointer(), gqTrue, makeInteger(0)}},
        {"PUTAT at no offset", S::Q_PUTAT, {bytes.pointer(), makeInteger(1), gqVoid}},
        {"PUTAT without its offset", S::Q_PUTAT, {bytes.pointer(), makeInteger(1)}},
        {"PUTAT from a forged POINTER", S::Q_PUTAT, {forged, makeInteger(1), makeInteger(0)}},
        {"GETAT into a HANDLE",
         S::Q_GETAT,
         {qel::makeValue(qel::kTagHandle, bytes.id), makeInteger(1), makeInteger(0)}},
        {"MUNGER from a BOOLEAN", S::Q_MUNGER, {gqFalse, makeInteger(0), makeInteger(1)}},
    };
    for (const Case& entry : cases) {
        std::vector<Value> arguments = entry.arguments;
        EXPECT_EQ(scribl([&] { sendHere(entry.message, roots[1], arguments); }), qel::kRuntimeFailure)
            << entry.what;
    }
    // BUFFER of the wrong kind: every native refuses it before its arguments.
    roots[2] = make(GetParam().kind.classId);
    run([&] { roots[3] = string("not storage"); });
    setField(roots[2], S::Q_BUFFER, roots[3]);
    EXPECT_EQ(send(S::Q_LOCK, roots[2]), qel::kRuntimeFailure);
    EXPECT_EQ(send(S::Q_MUNGER, roots[2], {makeInteger(0), makeInteger(1), makeInteger(1)}),
              qel::kRuntimeFailure);
    for (uint16_t message : {S::Q_GETAT, S::Q_PUTAT})
        EXPECT_EQ(send(message, roots[2], {bytes.pointer(), makeInteger(1), makeInteger(0)}),
                  qel::kRuntimeFailure)
            << message;
    setField(roots[2], S::Q_BUFFER, gqVoid);
    EXPECT_EQ(send(S::Q_LOCK, roots[2]), qel::kRuntimeFailure);
    roots[2] = gqVoid;
}

// LOCK answers a POINTER to the storage that copies accept until the buffer's last
// UNLOCK; a handle's lock is one bit, a vector buffer counts its locks, and an UNLOCK it
// did not lock ends nobody's lock.
TEST_P(Buffers, LocksAnswerPointersValidUntilTheLastUnlock) {
    const bool vector = GetParam().kind.vector;
    roots[1] = create(8, 8);
    roots[2] = create(8, 8);
    LentBytes& bytes = lend("ABCDEFGH");
    ASSERT_EQ(send(S::Q_PUTAT, roots[1], {bytes.pointer(), makeInteger(8), makeInteger(0)}), 0);
    checkRest = false;
    // Copies through a POINTER into the other buffer: 0 while it is valid.
    auto copyThrough = [&](Value pointer) {
        return send(S::Q_PUTAT, roots[2], {pointer, makeInteger(8), makeInteger(0)});
    };
    Value first{}, second{};
    ASSERT_EQ(send(S::Q_LOCK, roots[1], {}, &first), 0);
    ASSERT_EQ(first.tag, qel::kTagPointer);
    EXPECT_TRUE(booleanAnswer(S::Q_ISLOCKED, roots[1]));
    EXPECT_FALSE(booleanAnswer(S::Q_ISUNLOCKED, roots[1]));
    if (vector) {
        EXPECT_EQ(field(roots[1], S::Q_DATA), first);
    }
    EXPECT_EQ(copyThrough(first), 0);
    EXPECT_EQ(storageOf(&roots[2]), bytes.bytes);
    ASSERT_EQ(send(S::Q_LOCK, roots[1], {}, &second), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(machine->collectCount, vector ? rest - 2 : rest);

    ASSERT_EQ(send(S::Q_UNLOCK, roots[1]), 0);
    EXPECT_EQ(booleanAnswer(S::Q_ISLOCKED, roots[1]), vector); // a vector buffer still holds one lock
    EXPECT_EQ(copyThrough(first), vector ? 0 : qel::kRuntimeFailure);
    if (vector) {
        EXPECT_EQ(field(roots[1], S::Q_DATA), gqVoid);
        ASSERT_EQ(send(S::Q_UNLOCK, roots[1]), 0);
        EXPECT_EQ(copyThrough(first), qel::kRuntimeFailure);
    }
    EXPECT_FALSE(booleanAnswer(S::Q_ISLOCKED, roots[1]));
    EXPECT_EQ(machine->collectCount, rest);
    // An UNLOCK without a LOCK changes nothing.
    ASSERT_EQ(send(S::Q_UNLOCK, roots[1]), 0);
    EXPECT_EQ(machine->collectCount, rest);
    EXPECT_TRUE(booleanAnswer(S::Q_ISUNLOCKED, roots[1]));

    // A locked buffer that is resized: a handle keeps its place and gives a new POINTER of
    // the new size; a vector buffer refuses (its POINTER would keep the old storage).
    ASSERT_EQ(send(S::Q_LOCK, roots[1], {}, &first), 0);
    EXPECT_EQ(send(S::Q_SETBUFFERSIZE, roots[1], {makeInteger(4)}), vector ? qel::kRuntimeFailure : 0);
    EXPECT_EQ(copyThrough(first), vector ? 0 : qel::kRuntimeFailure); // the handle's is made anew
    ASSERT_EQ(send(S::Q_LOCK, roots[1], {}, &second), 0);
    EXPECT_EQ(copyThrough(second), vector ? 0 : qel::kRuntimeFailure); // 8 bytes from 4 for the handle
    EXPECT_EQ(send(S::Q_TERMINATE, roots[1]), 0);                      // ends every lock
    EXPECT_EQ(copyThrough(second), qel::kRuntimeFailure);
    EXPECT_EQ(machine->collectCount, rest);
    roots[1] = gqVoid;
    checkRest = true;
}

// The module's qel methods keep the data size: storage grows by at least the increment and
// half its size; a position, count or size outside the data raises and changes nothing.
TEST_P(Buffers, DataSizeMethodsKeepTheDataAndCheckRanges) {
    roots[1] = create(4, 8);
    LentBytes& abc = lend("abc");
    LentBytes& defgh = lend("defgh");
    LentBytes& xy = lend("XY");
    const int32_t kFail = qel::kRuntimeFailure;
    struct Case {
        const char* what;
        uint16_t message;
        std::vector<Value> arguments;
        int32_t code;
        std::string data;
        int32_t storage; // -1: not checked
    } cases[] = {
        {"append", S::Q_APPEND, {abc.pointer(), makeInteger(3)}, 0, "abc", 4},
        {"append beyond the storage", S::Q_APPEND, {defgh.pointer(), makeInteger(5)}, 0, "abcdefgh", 12},
        {"insert inside", S::Q_INSERTAT, {xy.pointer(), makeInteger(2), makeInteger(1)}, 0, "aXYbcdefgh", 12},
        {"remove at the start", S::Q_REMOVEAT, {makeInteger(3), makeInteger(0)}, 0, "bcdefgh", 12},
        {"insert at the end",
         S::Q_INSERTAT,
         {xy.pointer(), makeInteger(2), makeInteger(7)},
         0,
         "bcdefghXY",
         12},
        {"insert past the end",
         S::Q_INSERTAT,
         {xy.pointer(), makeInteger(1), makeInteger(10)},
         kFail,
         "bcdefghXY",
         12},
        {"insert a negative count",
         S::Q_INSERTAT,
         {xy.pointer(), makeInteger(-1), makeInteger(0)},
         kFail,
         "bcdefghXY",
         12},
        {"insert more than the pointer has",
         S::Q_INSERTAT,
         {xy.pointer(), makeInteger(3), makeInteger(0)},
         kFail,
         "bcdefghXY",
         -1},
        {"append more than the pointer has",
         S::Q_APPEND,
         {xy.pointer(), makeInteger(3)},
         kFail,
         "bcdefghXY",
         -1},
        {"append a negative size", S::Q_APPEND, {xy.pointer(), makeInteger(-2)}, kFail, "bcdefghXY", -1},
        {"remove past the end", S::Q_REMOVEAT, {makeInteger(2), makeInteger(8)}, kFail, "bcdefghXY", -1},
        {"remove a negative count", S::Q_REMOVEAT, {makeInteger(-1), makeInteger(0)}, kFail, "bcdefghXY", -1},
        {"remove nothing at the end", S::Q_REMOVEAT, {makeInteger(0), makeInteger(9)}, 0, "bcdefghXY", -1},
        {"negative data size", S::Q_SETDATASIZE, {makeInteger(-1)}, kFail, "bcdefghXY", -1},
        {"shrink the data", S::Q_SETDATASIZE, {makeInteger(2)}, 0, "bc", 12},
        {"grow by half the storage", S::Q_SETDATASIZE, {makeInteger(13)}, 0, "", 20},
        {"grow past both", S::Q_SETDATASIZE, {makeInteger(100)}, 0, "", 100},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::vector<Value> arguments = entry.arguments;
        EXPECT_EQ(scribl([&] { sendHere(entry.message, roots[1], arguments); }), entry.code);
        std::vector<uint8_t> data = dataOf(&roots[1]);
        if (!entry.data.empty()) {
            EXPECT_EQ(std::string(data.begin(), data.end()), entry.data);
        }
        if (entry.storage >= 0) {
            EXPECT_EQ(integerAnswer(S::Q_GETBUFFERSIZE, roots[1]), entry.storage);
        }
    }
}

class HandleStorage : public ScriblTest {};

// INITIALIZEBUFFER and TERMINATEBUFFER of a handle buffer: the block and BUFFER's entry
// come and go.
TEST_F(HandleStorage, ComesAndGoes) {
    auto answerOf = [&](uint16_t id) {
        Value answer{};
        EXPECT_EQ(send(id, roots[1], {}, &answer), 0);
        return answer;
    };
    roots[1] = make(S::Q_CDATAHANDLE);
    EXPECT_EQ(send(S::Q_INITIALIZEBUFFER, roots[1], {makeInteger(-1)}), qel::kRuntimeFailure);
    EXPECT_EQ(field(roots[1], S::Q_BUFFER), gqVoid);
    ASSERT_EQ(send(S::Q_INITIALIZEBUFFER, roots[1], {makeInteger(6)}), 0);
    Value handle = field(roots[1], S::Q_BUFFER);
    EXPECT_EQ(handle.tag, qel::kTagHandle);
    EXPECT_EQ(answerOf(S::Q_GETBUFFERSIZE), makeInteger(6));
    ASSERT_EQ(send(S::Q_TERMINATEBUFFER, roots[1]), 0);
    EXPECT_EQ(field(roots[1], S::Q_BUFFER), gqVoid);
    EXPECT_EQ(send(S::Q_TERMINATEBUFFER, roots[1]), qel::kRuntimeFailure);
    // The old HANDLE is refused when it comes back.
    setField(roots[1], S::Q_BUFFER, handle);
    EXPECT_EQ(send(S::Q_GETBUFFERSIZE, roots[1]), qel::kRuntimeFailure);
    setField(roots[1], S::Q_BUFFER, gqVoid);
    roots[1] = gqVoid;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Buffers,
                         ::testing::Values(BufferCase{kHandleKind, false}, BufferCase{kHandleKind, true},
                                           BufferCase{kVectorKind, false}, BufferCase{kVectorKind, true}),
                         [](const ::testing::TestParamInfo<BufferCase>& info) {
                             return std::string(info.param.kind.name) + (info.param.moving ? "Moving" : "");
                         });

} // namespace
} // namespace scribl_test
