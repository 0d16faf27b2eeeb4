// Sends, fields and fixtures for testing natives through the harness: sends that
// expect no raise, tables of sends whose object arguments are read from the rooted slots
// when the send is made, INTEGERS vectors made from and read into C++ numbers, and Memory
// Manager pointer blocks registered as POINTER ids for the test's length, and worlds made
// current for a scope.
//
// Heap objects live in the rooted slots `roots[...]` between sends (the collector may
// move anything else); immediate answers (BOOLEAN, INTEGER, HANDLE) may be kept anywhere.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/owned.h>
#include <vessa/host_kinds.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/objects.h"

namespace harness {

using qel::Value;

// An argument in a table of sends: an immediate value, or the object in roots[root],
// read only when the send is made (objects move between sends).
struct Argument {
    int root;
    Value value;
};
inline Argument rooted(int index) {
    return {index, gqVoid};
}
inline Argument immediate(Value value) {
    return {-1, value};
}

// One message with its arguments, for tables of sends.
struct Send {
    std::string name;
    uint16_t message;
    std::vector<Argument> arguments;
};

// A 32-bit world of width by height pixels, current for its scope (null for none); the
// port current before is current again afterwards.
class CurrentWorld {
  public:
    CurrentWorld(SInt16 width, SInt16 height) {
        const Rect bounds{0, 0, height, width};
        GWorldPtr made = nullptr;
        EXPECT_EQ(NewGWorld(&made, 32, &bounds, nullptr, nullptr, 0), noErr);
        world.reset(made);
        SetGWorld(made, nullptr);
    }
    GWorldPtr get() const { return world.get(); }

  private:
    OwnedGWorld world;
    SavedGWorld saved; // made current again before the world is disposed of
};

class NativeTest : public HarnessTest {
  protected:
    void TearDown() override {
        for (auto [id, block] : blocks) {
            run([&] { fqReleaseHandle(machine, id, vessa::kPointerBlockKind); });
            DisposePtr(block);
        }
        HarnessTest::TearDown();
    }

    // Called with the receiver of every send (when a root holds it) and its answer (when
    // it is an object): qel objects are collected without releasing the host objects they
    // own, so a fixture notes those here to release them after the test.
    virtual void noteObject(Value) {}

    // The answer of message id sent to receiver; the send must not raise.
    Value send(uint16_t id, Value receiver, std::initializer_list<Value> arguments = {}) {
        int root = rootOf(receiver);
        Value answer{};
        EXPECT_EQ(run([&] { answer = qel::fqSend(machine, id, receiver, arguments); }), 0);
        noteSent(root, answer);
        return answer;
    }
    // The code the send raises (0 when it does not).
    int32_t raised(uint16_t id, Value receiver, std::initializer_list<Value> arguments = {}) {
        int root = rootOf(receiver);
        int32_t code = run([&] { qel::fqSend(machine, id, receiver, arguments); });
        noteSent(root, code == 0 ? machine->accumulator : gqVoid);
        return code;
    }
    // The code the table's send to receiver raises (0 when it does not).
    int32_t raisedBy(Value receiver, const Send& send) {
        int root = rootOf(receiver);
        int32_t code = run([&] {
            std::vector<Value> arguments;
            for (const Argument& argument : send.arguments)
                arguments.push_back(argument.root >= 0 ? roots[argument.root] : argument.value);
            auto count = static_cast<int32_t>(arguments.size());
            fqOverflow(machine, -(count + 2));
            for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
                *--machine->stack = *argument;
            *--machine->stack = qel::makeInteger(count);
            *--machine->stack = receiver;
            fqCallID(machine, send.message);
            machine->stack += count + 2;
        });
        noteSent(root, code == 0 ? machine->accumulator : gqVoid);
        return code;
    }
    // A new instance of the class id.
    Value create(uint16_t id) {
        Value object{};
        EXPECT_EQ(run([&] { object = qel::fqCreate(machine, id); }), 0);
        return object;
    }
    Value field(Value object, uint16_t id) {
        Value value{};
        EXPECT_EQ(run([&] { value = qel::fqGetField(machine, object, id); }), 0);
        return value;
    }
    void setField(Value object, uint16_t id, Value value) {
        EXPECT_EQ(run([&] { qel::fqPutField(machine, object, id, value); }), 0);
    }
    static Value integer(int32_t n) { return qel::makeInteger(n); }

    // A new INTEGERS holding elements.
    Value integers(const std::vector<int32_t>& elements) {
        Value vector{};
        EXPECT_EQ(run([&] {
                      fqCreateVector(machine, gqKernel->basicClasses[qel::kClassIntegers],
                                     static_cast<int32_t>(elements.size() * 4), elements.data());
                      vector = machine->accumulator;
                  }),
                  0);
        return vector;
    }
    // The elements of a vector (empty for anything else).
    static std::vector<int32_t> elementsOf(Value vector) {
        if (!qel::isHeapObject(vector)) return {};
        qel::HeapHeader* header = qel::headerOf(vector);
        auto* first = reinterpret_cast<const int32_t*>(qel::dataOf(header));
        return std::vector<int32_t>(first, first + header->dataSize / 4);
    }

    // A POINTER to a new Memory Manager block holding bytes, released after the test.
    Value pointerBlock(const std::vector<unsigned char>& bytes) {
        Ptr block = NewPtrClear(static_cast<Size>(bytes.size()));
        EXPECT_NE(block, nullptr);
        std::copy(bytes.begin(), bytes.end(), block);
        uint32_t id = 0;
        EXPECT_EQ(run([&] { id = fqRegisterHandle(machine, vessa::kPointerBlockKind, block); }), 0);
        blocks.emplace_back(id, block);
        return qel::makeValue(qel::kTagPointer, id);
    }

  private:
    // The index of the root holding value, or -1.
    int rootOf(Value value) const {
        for (int index = 0; index < kRoots; ++index)
            if (qel::isHeapObject(value) && roots[index] == value) return index;
        return -1;
    }
    void noteSent(int root, Value answer) {
        if (root >= 0) noteObject(roots[root]);
        if (qel::isHeapObject(answer)) noteObject(answer);
    }

    std::vector<std::pair<uint32_t, Ptr>> blocks; // made by pointerBlock
};

} // namespace harness
