// Calls KERNEL natives of strings, arrays and vectors through hand-built call frames on
// the compile fixture's kernel, whose INTEGER class answers "binary <", "binary *" and
// (here) "Compare" through natives, so the natives that send have receivers.
//
// Arguments are described, not made, before a call: each is made right when it is pushed,
// so the values made earlier lie on the stack, where a collection finds and moves them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../codegen/compile_fixture.h"

// The natives under test (defined in libqel).
#define QEL_NATIVE(name) void name(qel::Machine*);
QEL_NATIVE(StringCompare)
QEL_NATIVE(StringCount)
QEL_NATIVE(StringCountCharacters)
QEL_NATIVE(StringFind)
QEL_NATIVE(StringHash)
QEL_NATIVE(StringMerge)
QEL_NATIVE(StringMunger)
QEL_NATIVE(StringReplace)
QEL_NATIVE(StringResize)
QEL_NATIVE(StringTake)
QEL_NATIVE(StringToBoolean)
QEL_NATIVE(StringToCharacter)
QEL_NATIVE(StringToCharacters)
QEL_NATIVE(StringToInteger)
QEL_NATIVE(StringToMachine)
QEL_NATIVE(StringToMessage)
QEL_NATIVE(StringToNone)
QEL_NATIVE(StringToRational)
QEL_NATIVE(StringToReal)
QEL_NATIVE(StringToType)
QEL_NATIVE(AnyClone)
QEL_NATIVE(AnyEqual)
QEL_NATIVE(AnyNotEqual)
QEL_NATIVE(Dummy_EQUAL)
QEL_NATIVE(Dummy_NOT_EQUAL)
QEL_NATIVE(ArrayCount)
QEL_NATIVE(ArrayGetAt)
QEL_NATIVE(ArrayPutAt)
QEL_NATIVE(ArrayMerge)
QEL_NATIVE(ArrayTake)
QEL_NATIVE(ArrayResize)
QEL_NATIVE(ArrayReverse)
QEL_NATIVE(ArrayMunger)
QEL_NATIVE(ArrayEachUp)
QEL_NATIVE(ArrayEachDown)
QEL_NATIVE(ArrayMap)
QEL_NATIVE(ArrayFirstThat)
QEL_NATIVE(ArrayLastThat)
QEL_NATIVE(ArrayNextThat)
QEL_NATIVE(ArrayPreviousThat)
QEL_NATIVE(VectorCount)
QEL_NATIVE(VectorGetAt)
QEL_NATIVE(VectorPutAt)
QEL_NATIVE(VectorMerge)
QEL_NATIVE(VectorTake)
QEL_NATIVE(VectorResize)
QEL_NATIVE(VectorReverse)
QEL_NATIVE(VectorMunger)
QEL_NATIVE(VectorReplace)
QEL_NATIVE(VectorHash)
QEL_NATIVE(VectorMap)
QEL_NATIVE(VectorCompare)
QEL_NATIVE(VectorFind)
QEL_NATIVE(VectorFindAt)
QEL_NATIVE(CharactersToString)
QEL_NATIVE(GeneratorOpenFile)
QEL_NATIVE(GeneratorCloseFile)
QEL_NATIVE(GeneratorEchoNone)
QEL_NATIVE(GeneratorEchoBoolean)
QEL_NATIVE(GeneratorEchoInteger)
QEL_NATIVE(GeneratorEchoRational)
QEL_NATIVE(GeneratorEchoReal)
QEL_NATIVE(GeneratorEchoCharacter)
QEL_NATIVE(GeneratorEchoString)
QEL_NATIVE(GeneratorEchoIdentifier)
QEL_NATIVE(GeneratorEchoText)
#undef QEL_NATIVE

namespace qel::testing {

// A value to make when it is pushed.
struct Arg {
    enum class Kind { value, string, array, vector, message, stored } kind = Kind::value;
    Value value = gqVoid;           // Kind::value
    std::string text;               // Kind::string (bytes), Kind::message (name)
    std::vector<uint32_t> elements; // Kind::array (INTEGER elements), Kind::vector
    int vectorClass = kClassIntegers;
    int storedIndex = 0; // Kind::stored: a value kept on the fixture's stack

    Arg(Value v) : value(v) {}
    Arg(int32_t n) : value(makeInteger(n)) {}
    static Arg string(std::string bytes) {
        Arg a(gqVoid);
        a.kind = Kind::string;
        a.text = std::move(bytes);
        return a;
    }
    static Arg integers(std::vector<uint32_t> e, int vectorClass = kClassIntegers) {
        Arg a(gqVoid);
        a.kind = Kind::vector;
        a.elements = std::move(e);
        a.vectorClass = vectorClass;
        return a;
    }
    static Arg array(std::vector<uint32_t> e) {
        Arg a(gqVoid);
        a.kind = Kind::array;
        a.elements = std::move(e);
        return a;
    }
    // The Value kept in the stack slot `depth` slots below the empty stack's top.
    static Arg stored(int depth) {
        Arg a(gqVoid);
        a.kind = Kind::stored;
        a.storedIndex = depth;
        return a;
    }
    static Arg message(std::string name) {
        Arg a(gqVoid);
        a.kind = Kind::message;
        a.text = std::move(name);
        return a;
    }
};

class NativesFixture : public CompileFixture {
  protected:
    void SetUp() override {
        CompileFixture::SetUp();
        // INTEGER's Compare is a - b, through the fixture's "binary -" native (selector 2).
        CodeBuilder builder;
        builder.prologue(1, 0).paired(OP_NATIVE_LONG, 2).op(OP_RETURN);
        std::vector<uint8_t> bytes = builder.finish();
        void* code = fqCreateChunk(bytes.size());
        std::memcpy(code, bytes.data(), bytes.size());
        fqCreateMethod(basic(kTagInteger), gqKernel->kernelMessages[23], -1, -1,
                       static_cast<CodeBlock*>(code));
        fqInheritAll();
    }

    // Makes an argument's value and pushes it.
    void pushArg(const Arg& a) {
        switch (a.kind) {
        case Arg::Kind::value:
            push(a.value);
            break;
        case Arg::Kind::string:
            fqCreateString(machine, static_cast<int32_t>(a.text.size()), a.text.data());
            push(machine->accumulator);
            break;
        case Arg::Kind::vector:
            fqCreateVector(machine, basic(a.vectorClass), static_cast<int32_t>(a.elements.size() * 4),
                           a.elements.data());
            push(machine->accumulator);
            break;
        case Arg::Kind::array: {
            std::vector<Value> row;
            for (uint32_t e : a.elements)
                row.push_back(makeInteger(static_cast<int32_t>(e)));
            fqCreateArray(machine, static_cast<int32_t>(row.size()), row.data());
            push(machine->accumulator);
            break;
        }
        case Arg::Kind::message:
            push(makeValue(kTagMessage, kernelOffset(message(a.text.c_str()))));
            break;
        case Arg::Kind::stored:
            push(machine->stackTop[-1 - a.storedIndex]);
            break;
        }
    }

    // Runs native with self and arguments in a frame of the kernel module; answers the
    // raised code or kNoRaise, with the answer in `answered` and self after the call in
    // `selfAfter` (both on the stack top until the next call, see popCall).
    int32_t call(NativeFunction native, const Arg& self, const std::vector<Arg>& arguments) {
        Value* before = machine->stack;
        int32_t code = raised([&] {
            for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
                pushArg(*it);
            push(makeInteger(static_cast<int32_t>(arguments.size())));
            pushArg(self);
            push(gqVoid);
            CallFrame frame{machine->stack, machine->frame, kernelModule};
            machine->frame = &frame;
            native(machine);
            EXPECT_EQ(machine->stack, frame.slots) << "unbalanced native";
            machine->frame = frame.previous;
        });
        if (code == kNoRaise) {
            answered = machine->stack[0];
            selfAfter = machine->stack[1];
        }
        machine->stack = before;
        return code;
    }

    // The text of a STRING answer (read before anything else allocates).
    static std::string textOf(Value v) {
        if (!isHeapObject(v)) return "<not a string>";
        HeapHeader* h = headerOf(v);
        return std::string(dataOf(h), h->dataSize - 1);
    }
    // The elements of a vector.
    static std::vector<uint32_t> elementsOf(Value v) {
        HeapHeader* h = headerOf(v);
        std::vector<uint32_t> out(h->dataSize / 4);
        std::memcpy(out.data(), dataOf(h), out.size() * 4);
        return out;
    }
    // The INTEGER payloads of an array's elements.
    static std::vector<uint32_t> arrayOf(Value v) {
        HeapHeader* h = headerOf(v);
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < slotCountOf(h); ++i)
            out.push_back(slotsOf(h)[i].payload);
        return out;
    }

    Value answered = gqVoid;
    Value selfAfter = gqVoid;
};

} // namespace qel::testing
