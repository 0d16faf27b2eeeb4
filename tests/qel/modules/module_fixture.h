// A kernel for compiled-module tests: the model fixture's KERNEL (with a reference table
// of its 20 basic classes, so modules can import it), the fixture's machine holding the
// kernel writer lock, report capture, and helpers that build modules through the records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "interpreter/code_builder.h"
#include "modules/module_loader_internal.h"
#include "modules/module_reader.h"
#include "modules/module_writer.h"
#include "qel/kernel.h"
#include "qel/modules.h"

namespace qel::testing {

class ModuleFixture : public ModelFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A module with a zeroed reference table of slots entries.
    ModuleRecord* newModule(const char* name, uint16_t slots, uint16_t mainSlot = 0);
    // Records in slots, as the linker would leave them.
    ClassRecord* addClass(ModuleRecord* module, uint16_t slot, const char* name, int8_t level = 1);
    MessageRecord* addMessage(ModuleRecord* module, uint16_t slot, const char* name, bool global = true);
    ProgramRecord* addProgram(ModuleRecord* module, uint16_t slot, const char* name, int8_t level = 1);
    VariableRecord* addVariable(ModuleRecord* module, uint16_t slot, const char* name, int8_t level = 1);
    ObjectRecord* addObject(ModuleRecord* module, uint16_t slot, const char* name, Value value,
                            int8_t level = 1);
    void addLibrary(ModuleRecord* module, ModuleRecord* library);
    void addFile(ModuleRecord* module, const char* name);
    // A verified routine that returns at once.
    CodeBlock* emptyRoutine();
    // Kernel-heap objects.
    Value kernelString(const std::string& text);
    Value kernelArray(const std::vector<Value>& elements);
    Value kernelVector(int basicClass, const std::vector<uint32_t>& elements);
    Value kernelRecord(ClassRecord* owner);
    // Field message of a kernel record := value.
    void setField(Value record, MessageRecord* field, Value value);
    Value fieldOf(Value record, MessageRecord* field);

    // Reads bytes into a new module of that name; answers the code raised or kNoRaise.
    int32_t readInto(const char* name, const std::vector<uint8_t>& bytes, ModuleRecord** made = nullptr);
    // The compiled form of module; answers the code raised through code when given.
    std::vector<uint8_t> image(ModuleRecord* module, int32_t* code = nullptr);
    bool reported(const std::string& text) const;

    static Value classValue(ClassRecord* r) { return makeValue(kTagType, kernelOffset(r)); }
    static Value messageValue(MessageRecord* r) { return makeValue(kTagMessage, kernelOffset(r)); }
    static constexpr uint16_t kKernelSlots = 20;
};

// The bytes of a module with nothing in it.
std::vector<uint8_t> emptyModuleBytes();

} // namespace qel::testing
