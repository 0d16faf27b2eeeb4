// What the styled text plug-in's harness tests share: the loaded EditScribl module, sends
// in a frame of it, byte storage of the test's own lent to natives as POINTERs, and the
// check that no native leaves the machine's collection suspended.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "native_test.h"
#include "qel/handles.h"

#define QEL_STUB_QUALIFIED
#include "EditScribl_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace scribl_test {

namespace S = qel_module_EditScribl;
using qel::Value;

// Bytes of the test's own, lent to natives as a POINTER (a buffer entry of their length).
struct LentBytes {
    std::vector<uint8_t> bytes;
    uint32_t id = 0;
    Value pointer() const { return qel::makeValue(qel::kTagPointer, id); }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

class ScriblTest : public harness::HarnessTest {
  protected:
    void SetUp() override {
        HarnessTest::SetUp();
        rest = machine->collectCount;
        roots[0] = loadPlugin("EditScribl");
        ASSERT_EQ(roots[0].tag, qel::kTagObject);
    }
    void TearDown() override {
        for (auto& lent : lentBytes)
            if (lent->id != 0) run([&] { fqReleaseHandle(machine, lent->id, qel::kBufferHandleKind); });
        HarnessTest::TearDown();
    }

    // Runs work in a frame of EditScribl; answers 0 or the code raised. Whatever happened,
    // the machine's collection count must be back at rest.
    int32_t scribl(const std::function<void()>& work) {
        int32_t code = runIn("EditScribl", work);
        if (checkRest) {
            EXPECT_EQ(machine->collectCount, rest) << "a lock was left taken";
        }
        return code;
    }
    // Sends message id to receiver inside a frame of EditScribl; answers the code raised and
    // leaves the answer in *answer when given.
    int32_t send(uint16_t id, Value receiver, std::initializer_list<Value> arguments = {},
                 Value* answer = nullptr) {
        std::vector<Value> held(arguments);
        return scribl([&] {
            Value result = sendHere(id, receiver, held);
            if (answer != nullptr) *answer = result;
        });
    }
    // The same inside a frame already running.
    Value sendHere(uint16_t id, Value receiver, const std::vector<Value>& arguments) {
        return qel::fqSend(machine, id, receiver, std::span<const Value>(arguments));
    }
    // The code the table's send raises in a frame of EditScribl, its object arguments read
    // from their roots when it is made.
    int32_t raisedBy(Value receiver, const harness::Send& send) {
        return scribl([&] {
            std::vector<Value> arguments;
            for (const harness::Argument& argument : send.arguments)
                arguments.push_back(argument.root >= 0 ? roots[argument.root] : argument.value);
            sendHere(send.message, receiver, arguments);
        });
    }
    // A new instance of class id of EditScribl.
    Value make(uint16_t classId) {
        Value made{};
        EXPECT_EQ(scribl([&] { made = qel::fqCreate(machine, classId); }), 0);
        return made;
    }
    // The object (or other value) of slot id of EditScribl.
    Value fetch(uint16_t id) {
        Value fetched{};
        EXPECT_EQ(scribl([&] { fetched = qel::fqFetch(machine, id); }), 0);
        return fetched;
    }
    Value field(Value object, uint16_t id) {
        Value read{};
        EXPECT_EQ(scribl([&] { read = qel::fqGetField(machine, object, id); }), 0);
        return read;
    }
    // Field id of object := value; a named object (shared by every machine) changes only
    // while the kernel is held.
    void setField(Value object, uint16_t id, Value value) {
        EXPECT_EQ(scribl([&] {
                      bool shared = qel::headerOf(object)->permanent != 0;
                      if (shared) qel::fqSend(machine, S::Q_LOCK, qel::fqFetch(machine, S::Q_KERNEL));
                      qel::fqPutField(machine, object, id, value);
                      if (shared) qel::fqSend(machine, S::Q_UNLOCK, qel::fqFetch(machine, S::Q_KERNEL));
                  }),
                  0);
    }
    // Bytes lent to natives until the test ends.
    LentBytes& lend(std::vector<uint8_t> bytes) {
        lentBytes.push_back(std::make_unique<LentBytes>());
        LentBytes& lent = *lentBytes.back();
        lent.bytes = std::move(bytes);
        EXPECT_EQ(run([&] {
                      lent.id = fqRegisterBuffer(machine, lent.bytes.data(),
                                                 static_cast<uint32_t>(lent.bytes.size()));
                  }),
                  0);
        return lent;
    }
    LentBytes& lend(const std::string& text) { return lend(std::vector<uint8_t>(text.begin(), text.end())); }
    // The data of the byte buffer in *buffer, a root (GETDATASIZE bytes, read with GETAT).
    std::vector<uint8_t> dataOf(const Value* buffer) {
        Value size{};
        EXPECT_EQ(send(S::Q_GETDATASIZE, *buffer, {}, &size), 0);
        LentBytes& out = lend(std::vector<uint8_t>(qel::integerOf(size)));
        EXPECT_EQ(send(S::Q_GETAT, *buffer, {out.pointer(), size, qel::makeInteger(0)}), 0);
        return out.bytes;
    }
    // The data of the byte buffer in field id of the object in *object, a root.
    std::vector<uint8_t> bufferData(const Value* object, uint16_t id) {
        roots[kBufferRoot] = field(*object, id);
        return dataOf(&roots[kBufferRoot]);
    }
    static constexpr int kBufferRoot = 6; // the root bufferData uses

    int8_t rest = 1;       // the machine's collection count with no lock taken
    bool checkRest = true; // off while a test holds locks across sends on purpose
    std::vector<std::unique_ptr<LentBytes>> lentBytes;
};

// Bytes as "61 0D 00" (upper-case hex, one blank between).
inline std::string hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace scribl_test
