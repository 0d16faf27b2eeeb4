// The compiled-module tests' kernel and module builders.

#include "module_fixture.h"

#include <cstring>

namespace qel::testing {

// Builds module records by hand, so the tests can write and read modules with no compiler. SetUp
// gives the kernel module a reference table and takes the reader lock, then the writer lock;
// TearDown gives them back in the opposite order before the base class tears down. The add methods
// make a record and store its value in a reference slot, unchecked, so a slot must lie below the
// count given to newModule. The kernel-heap helpers make values for such slots. readInto and image
// run the reader and the writer and turn a raise into a code.
void ModuleFixture::SetUp() {
    ModelFixture::SetUp();
    kernelModule->slotCount = kKernelSlots;
    kernelModule->references = static_cast<Value*>(fqCreateChunk(sizeof(Value) * kKernelSlots));
    // Slot n holds basic class n, so kBasicClassCount must not exceed kKernelSlots.
    for (int n = 0; n < kBasicClassCount; ++n)
        kernelModule->references[n] = classValue(basic(n));
    fqLockKernelReader(machine);
    fqLockKernelWriter(machine);
}

void ModuleFixture::TearDown() {
    fqReleaseKernelWriter(machine);
    fqUnlockKernelReader(machine);
    ModelFixture::TearDown();
}

ModuleRecord* ModuleFixture::newModule(const char* name, uint16_t slots, uint16_t mainSlot) {
    ModuleRecord* module = fqCreateModule(name);
    module->slotCount = slots;
    module->mainSlot = mainSlot;
    module->references = static_cast<Value*>(fqCreateChunk(sizeof(Value) * slots));
    // A slot that no add method fills then holds zero bytes, not whatever the chunk contained.
    std::memset(module->references, 0, sizeof(Value) * slots);
    return module;
}

ClassRecord* ModuleFixture::addClass(ModuleRecord* module, uint16_t slot, const char* name, int8_t level) {
    ClassRecord* made = fqCreateClass(fqCreateName(name), module, level, -1, -1);
    module->references[slot] = classValue(made);
    return made;
}

MessageRecord* ModuleFixture::addMessage(ModuleRecord* module, uint16_t slot, const char* name, bool global) {
    // A global message comes from message(name), so two modules using one name share the record; a
    // private one is created with the module as its owner.
    MessageRecord* made = global ? message(name) : fqCreateMessage(fqCreateName(name), module);
    module->references[slot] = messageValue(made);
    return made;
}

ProgramRecord* ModuleFixture::addProgram(ModuleRecord* module, uint16_t slot, const char* name,
                                         int8_t level) {
    ProgramRecord* made = fqCreateProgram(fqCreateName(name), module, level, -1, -1, slot, emptyRoutine());
    // Programs are referenced with kTagMachine. The record was also given the slot number, and
    // both must name the same slot.
    module->references[slot] = makeValue(kTagMachine, kernelOffset(made));
    return made;
}

VariableRecord* ModuleFixture::addVariable(ModuleRecord* module, uint16_t slot, const char* name,
                                           int8_t level) {
    VariableRecord* made = fqCreateVariable(fqCreateName(name), module, level, -1, -1, slot);
    module->references[slot] = makeValue(kTagVariable, kernelOffset(made));
    return made;
}

ObjectRecord* ModuleFixture::addObject(ModuleRecord* module, uint16_t slot, const char* name, Value value,
                                       int8_t level) {
    ObjectRecord* made = fqCreateObject(fqCreateName(name), module, level, -1, -1, slot);
    // Unlike the other add methods, this stores the object's value and not its record. The record
    // keeps only the slot number, so two names can share one heap object.
    module->references[slot] = value;
    return made;
}

void ModuleFixture::addLibrary(ModuleRecord* module, ModuleRecord* library) {
    // Each call makes a table one entry longer. With two libraries, three entries are allocated, 0
    // and 1 are copied and the new one goes to index 2.
    auto** table =
        static_cast<ModuleRecord**>(fqCreateChunk(sizeof(ModuleRecord*) * (module->libraryCount + 1)));
    for (uint16_t i = 0; i < module->libraryCount; ++i)
        table[i] = module->libraries[i];
    table[module->libraryCount] = library;
    module->libraries = table;
    module->libraryCount += 1;
}

void ModuleFixture::addFile(ModuleRecord* module, const char* name) {
    auto** table = static_cast<char**>(fqCreateChunk(sizeof(char*) * (module->fileCount + 1)));
    for (uint16_t i = 0; i < module->fileCount; ++i)
        table[i] = module->files[i];
    table[module->fileCount] = fqCreateName(name);
    module->files = table;
    // Raised last, because until here the count is both the number of names to copy and the index
    // of the new one.
    module->fileCount += 1;
}

CodeBlock* ModuleFixture::emptyRoutine() {
    CodeBuilder builder;
    builder.prologue(0, 0).epilogue(0);
    std::vector<uint8_t> bytes = builder.finish();
    // The builder's bytes are in a local vector that ends with this call, so the returned block
    // needs memory of its own.
    void* chunk = fqCreateChunk(bytes.size());
    std::memcpy(chunk, bytes.data(), bytes.size());
    return static_cast<CodeBlock*>(chunk);
}

Value ModuleFixture::kernelString(const std::string& text) {
    // The size includes the NUL: "hello" takes 6 bytes. The reader reports a string that lacks it.
    void* data = fqAllocateKernelHeap(static_cast<uint32_t>(text.size() + 1), basic(kClassString));
    std::memcpy(data, text.c_str(), text.size() + 1);
    return makeValue(kTagObject, kernelOffset(data));
}

Value ModuleFixture::kernelArray(const std::vector<Value>& elements) {
    void* data =
        fqAllocateKernelHeap(static_cast<uint32_t>(elements.size() * sizeof(Value)), basic(kClassArray));
    // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
    // bytes.
    if (!elements.empty()) std::memcpy(data, elements.data(), elements.size() * sizeof(Value));
    return makeValue(kTagObject, kernelOffset(data));
}

Value ModuleFixture::kernelVector(int basicClass, const std::vector<uint32_t>& elements) {
    void* data = fqAllocateKernelHeap(static_cast<uint32_t>(elements.size() * 4), basic(basicClass));
    if (!elements.empty()) std::memcpy(data, elements.data(), elements.size() * 4);
    return makeValue(kTagObject, kernelOffset(data));
}

Value ModuleFixture::kernelRecord(ClassRecord* owner) {
    // The size comes from the class, so its fields must be in place first: a class with two field
    // slots gets two Values.
    void* data = fqAllocateKernelHeap(owner->fieldSlots * static_cast<uint32_t>(sizeof(Value)), owner);
    return makeValue(kTagObject, kernelOffset(data));
}

void ModuleFixture::setField(Value record, MessageRecord* field, Value value) {
    HeapHeader* header = headerOf(record);
    ClassRecord* owner = header->objectClass;
    // Entry i of slotTable describes Value i of the record, and a field is found by the identity
    // of its message, not by name.
    for (uint16_t i = 0; i < owner->fieldSlots; ++i)
        if (owner->slotTable[i]->message == field) {
            slotsOf(header)[i] = value;
            return;
        }
    ADD_FAILURE() << "no field " << field->name;
}

Value ModuleFixture::fieldOf(Value record, MessageRecord* field) {
    HeapHeader* header = headerOf(record);
    ClassRecord* owner = header->objectClass;
    for (uint16_t i = 0; i < owner->fieldSlots; ++i)
        if (owner->slotTable[i]->message == field) return slotsOf(header)[i];
    ADD_FAILURE() << "no field " << field->name;
    // An unset field reads as gqVoid too, so only the failure above tells the two apart.
    return gqVoid;
}

int32_t ModuleFixture::readInto(const char* name, const std::vector<uint8_t>& bytes, ModuleRecord** made) {
    ModuleRecord* module = fqCreateModule(name);
    // Handed out before reading, so the caller can withdraw the module even when the read raises.
    if (made != nullptr) *made = module;
    return raised([&] { fqReadModuleData(module, bytes.data(), bytes.size(), kUnknownNativeCount); });
}

std::vector<uint8_t> ModuleFixture::image(ModuleRecord* module, int32_t* code) {
    std::vector<uint8_t> bytes;
    int32_t result = raised([&] { bytes = writeModuleImage(module); });
    // A caller that passes code judges the result itself; for the others a raise fails the test.
    // After a raise the returned bytes are empty.
    if (code != nullptr)
        *code = result;
    else
        EXPECT_EQ(result, kNoRaise) << "writing " << module->name;
    return bytes;
}

bool ModuleFixture::reported(const std::string& text) const {
    for (const std::string& error : errors)
        if (error == text) return true;
    return false;
}

std::vector<uint8_t> emptyModuleBytes() {
    // Nine header bytes: the four of the magic, the version at 4, and four zeros, of which byte 8
    // belongs to the main slot.
    std::vector<uint8_t> bytes = {'Q', '4', '0', '1', 1, 0, 0, 0, 0};
    // Each section is a tag and a two-byte count of zero, so the whole is 9 + 10 * 3 = 39 bytes.
    // Tags 10 and 18 come twice, first for declarations and then for definitions.
    for (uint8_t tag : {2, 4, 6, 23, 21, 8, 10, 10, 18, 18}) {
        bytes.push_back(tag);
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

} // namespace qel::testing
