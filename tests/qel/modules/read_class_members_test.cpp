// A module stream's class members as the reader builds them: small and large method
// sections (the large ones check clashes through a hashed set) load the same methods and
// report the same clashes.

#include <string>
#include <vector>

#include "interpreter/code_builder.h"
#include "kernel_fixture.h"
#include "model/model_reports.h"
#include "modules/module_format.h"
#include "qel/modules.h"
#include "qel/objects.h"
#include "qel/records.h"
#include "stream_builder.h"

using namespace qel;
using namespace qel::format;
using namespace qel::testing;

namespace {

class ReadClassMembers : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        fqInitializeKernel(16 * 1024, 16 * 1024, 64 * 1024);
        gqKernel->mainMachine = machine;
        fqResetReportedErrors();
        setModelReportObserver(&ReadClassMembers::observe, this);
    }
    void TearDown() override {
        setModelReportObserver(nullptr, nullptr);
        fqResetReportedErrors();
        fqTerminateKernel();
        KernelFixture::TearDown();
    }

    static void observe(ReportKind kind, const char* text, void* argument) {
        if (kind == ReportKind::error) static_cast<ReadClassMembers*>(argument)->errors.push_back(text);
    }

    // Reads bytes into a new module; answers the raised code or kNoRaise.
    int32_t read(const std::vector<uint8_t>& bytes, ModuleRecord** made) {
        ModuleRecord* module = fqCreateModule(("M" + std::to_string(modules++)).c_str());
        *made = module;
        return raisedCode(machine, [&] { fqReadModuleData(module, bytes.data(), bytes.size(), 0); });
    }

    std::vector<std::string> errors;
    int modules = 0;
};

// One class cA (slot 0) with a field F (message slot 1) and methods whose messages are
// M0..M<count-1> (slots 2 on); extra lists more method entries by message slot.
std::vector<uint8_t> classStream(uint32_t count, const std::vector<uint32_t>& extra) {
    CodeBuilder builder;
    builder.prologue(0, 0).epilogue(0);
    std::vector<uint8_t> routine = builder.finish();
    uint32_t slots = 2 + count;
    StreamBuilder s;
    s.header(slots).section(kLibraries, 0).section(kFiles, 0).section(kReferences, 0);
    s.section(kVariables, 0).section(kPrograms, 0);
    s.section(kMessages, 1 + count).declaration(kMessage, 1, 1, "F");
    for (uint32_t i = 0; i < count; ++i)
        s.declaration(kMessage, 1, 2 + i, "M" + std::to_string(i));
    s.section(kClasses, 1).declaration(kClass, 1, 0, "cA");
    s.section(kClasses, 1).u1(kClass).u2(0).section(kParents, 0);
    s.section(kFields, 1).u1(kField).u2(1).u2(0xFFFF).u2(0xFFFF);
    s.section(kMethods, static_cast<uint32_t>(count + extra.size()));
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < count; ++i)
        entries.push_back(2 + i);
    entries.insert(entries.end(), extra.begin(), extra.end());
    for (uint32_t slot : entries)
        s.u1(kMethod).u2(slot).u2(0xFFFF).u2(0xFFFF).raw(routine);
    s.section(kObjects, 0).section(kObjects, 0);
    return s.bytes;
}

// Both sides of the size from which the reader hashes a class's members.
constexpr uint32_t kCounts[] = {3, 63, 64, 400};

TEST_F(ReadClassMembers, EveryMethodIsLoadedOnceAndAnswers) {
    for (uint32_t count : kCounts) {
        SCOPED_TRACE(count);
        ModuleRecord* module = nullptr;
        ASSERT_EQ(read(classStream(count, {}), &module), kNoRaise) << (errors.empty() ? "" : errors[0]);
        ClassRecord* owner = fqGetClass("cA", module, 1);
        ASSERT_NE(owner, nullptr);
        uint32_t methods = 0;
        for (MethodEntry* method = owner->methodList; method != nullptr; method = method->next)
            methods += 1;
        EXPECT_EQ(methods, count);
        for (uint32_t i = 0; i < count; ++i) {
            MessageRecord* message = fqGetMessage(("M" + std::to_string(i)).c_str(), nullptr);
            ASSERT_NE(message, nullptr);
            ASSERT_GE(message->methodColumn, 0);
            ASSERT_LE(message->methodColumn, owner->topMethodColumn);
            ASSERT_NE(owner->methodTable[message->methodColumn], nullptr);
            EXPECT_EQ(owner->methodTable[message->methodColumn]->message, message);
        }
        EXPECT_EQ(owner->fieldSlots, 1);
    }
}

TEST_F(ReadClassMembers, ClashesAreReportedAtTheirEntryWhateverTheSize) {
    for (uint32_t count : kCounts) {
        SCOPED_TRACE(count);
        errors.clear();
        std::string last = "M" + std::to_string(count - 1);
        ModuleRecord* module = nullptr;
        // F is the class's field; M0 and the last method come twice.
        EXPECT_EQ(read(classStream(count, {1, 2, 1 + count}), &module), kReportedErrors);
        EXPECT_EQ(errors, (std::vector<std::string>{"F is a field of cA", "M0 is already a method of cA",
                                                    last + " is already a method of cA"}));
        fqResetReportedErrors();
    }
}

} // namespace
