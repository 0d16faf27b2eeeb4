// A kernel with integer operators and a test module, for running assembled byte code.
#pragma once

#include <vector>

#include "../model/model_fixture.h"
#include "interpreter/bytecode_verifier.h"
#include "interpreter/code_builder.h"
#include "qel/interpreter.h"

namespace qel::testing {

// Natives of INTEGER's operators, reached through the KERNEL module's dispatcher:
// selector 1 "binary +", 2 "binary -", 3 "binary <", 4 "binary =".
void integerOperatorsMain(uint16_t selector, Machine* machine);
constexpr int kIntegerNatives = 4;

class InterpreterFixture : public ModelFixture {
  protected:
    void SetUp() override;

    // A code block in kernel memory; the code must pass the verifier.
    CodeBlock* codeOf(CodeBuilder& builder, uint32_t natives = 8);
    // A code block in kernel memory without the verifier (malformed code on purpose).
    CodeBlock* rawCodeOf(const std::vector<uint8_t>& bytes);
    // Gives owner a method for message running code in owner's module.
    void addMethod(ClassRecord* owner, MessageRecord* message, CodeBuilder& builder);
    // A method whose body is one native of the owner's module.
    void addNative(ClassRecord* owner, MessageRecord* message, int parameters, uint16_t selector);
    // Pushes the call slots, runs code as a routine of testModule and answers slot 0.
    Value run(CodeBlock* code, Value self, const std::vector<Value>& arguments);
    // Sends message with arguments to receiver and answers the accumulator.
    Value send(Value receiver, MessageRecord* message, const std::vector<Value>& arguments);
    // Puts value into reference slot `slot` of the test module.
    void setReference(uint16_t slot, Value value) { testModule->references[slot] = value; }

    static Value typeValue(ClassRecord* record) { return makeValue(kTagType, kernelOffset(record)); }
    static Value messageValue(MessageRecord* record) { return makeValue(kTagMessage, kernelOffset(record)); }

    static constexpr uint16_t kReferenceSlots = 16;
    ModuleRecord* testModule = nullptr;
};

} // namespace qel::testing
