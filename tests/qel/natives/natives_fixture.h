// A kernel for the natives of the KERNEL module: the model fixture's kernel with its
// KERNEL module, the machine holding a reader hold as every running machine does, and a
// helper that calls a native through a call frame built the way the interpreter builds
// one (result, self, count, arguments).
#pragma once

#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "memory/chunks_internal.h"
#include "natives/natives_kernel.h"
#include "qel/kernel.h"
#include "qel/module.h"
#include "qel/parser.h"
#include "qel/text.h"

namespace qel::testing {

class NativesFixture : public ModelFixture {
  protected:
    void SetUp() override {
        ModelFixture::SetUp();
        machine->collectCount = 1;
        fqLockKernelReader(machine);
    }

    void TearDown() override {
        fqReleaseKernelWriter(machine);
        fqUnlockKernelReader(machine);
        gqParser = nullptr;
        ModelFixture::TearDown();
    }

    // Calls native with self and arguments; answers call slot 0 afterwards.
    Value call(NativeFunction native, Value self, std::initializer_list<Value> arguments = {}) {
        std::vector<Value> values(arguments);
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            push(*it);
        push(makeInteger(static_cast<int32_t>(values.size())));
        push(self);
        push(gqVoid);
        CallFrame frame{machine->stack, machine->frame, kernelModule};
        machine->frame = &frame;
        native(machine);
        machine->frame = frame.previous;
        Value result = frame.slots[kSlotResult];
        machine->stack = frame.slots + kSlotFirstArgument + values.size();
        return result;
    }

    // The code a call raised, or kNoRaise; the stack and frame are restored either way.
    int32_t callRaises(NativeFunction native, Value self, std::initializer_list<Value> arguments = {}) {
        Value* stack = machine->stack;
        int32_t code = raised([&] { call(native, self, arguments); });
        EXPECT_EQ(machine->stack, stack);
        EXPECT_EQ(machine->frame, nullptr);
        return code;
    }

    Value string(const char* text) {
        fqFromCString(machine, text);
        return machine->accumulator;
    }
    static std::string textOf(Value value) {
        if (value.tag != kTagObject) return "<not a string>";
        return std::string(dataOf(headerOf(value)), headerOf(value)->dataSize - 1);
    }

    static Value type(ClassRecord* owner) { return makeValue(kTagType, kernelOffset(owner)); }
    static Value messageValue(MessageRecord* record) { return makeValue(kTagMessage, kernelOffset(record)); }
    static Value real(float x) { return makeValue(kTagReal, std::bit_cast<uint32_t>(x)); }
    static Value rational(int32_t raw) { return makeValue(kTagRational, static_cast<uint32_t>(raw)); }
    static Value character(uint32_t code) { return makeValue(kTagCharacter, code); }

    // Writer holds of the fixture's machine (0 when it holds none).
    int32_t writerDepth() {
        pthread_mutex_lock(&gqKernel->lock);
        int32_t depth = gqKernel->writer == machine ? gqKernel->writerDepth : 0;
        pthread_mutex_unlock(&gqKernel->lock);
        return depth;
    }
};

} // namespace qel::testing
