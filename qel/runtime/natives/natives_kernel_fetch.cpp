// KERNEL.Fetch: an entity looked up by its name, as qel code would name it.
//
// "module!name" looks in that module (or in every module when there is none of that
// name) for a shared variable, a program, a named object, then a class, exported ones
// only. A plain name is a global message first; otherwise the exported records of every
// kind are counted and one kind wins only when it has exactly one record at a level
// above every other kind's records, so an ambiguous name answers NONE.

#include <cstring>

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

constexpr int32_t kNameBuffer = 1024;

// The Value a named record stands for: its slot in its defining module.
template <typename Record> Value slotValue(const Record* record) {
    const ModuleRecord* module = record->module;
    if (module == nullptr || module->references == nullptr || record->slot >= module->slotCount)
        return gqVoid;
    return module->references[record->slot];
}

Value typeValue(ClassRecord* owner) {
    return makeValue(kTagType, kernelOffset(owner));
}

Value qualified(const char* moduleName, const char* name) {
    ModuleRecord* module = fqGetModule(moduleName);
    if (VariableRecord* variable = fqGetVariable(name, module, 1); variable != nullptr)
        return slotValue(variable);
    if (ProgramRecord* program = fqGetProgram(name, module, 1); program != nullptr) return slotValue(program);
    if (ObjectRecord* object = fqGetObject(name, module, 1); object != nullptr) return slotValue(object);
    if (ClassRecord* owner = fqGetClass(name, module, 1); owner != nullptr) return typeValue(owner);
    return gqVoid;
}

// The level of the records counted, or -1 when there are none.
template <typename Record> int32_t topLevel(int32_t count, const Record* record) {
    return count > 0 && record != nullptr ? record->level : -1;
}

Value unqualified(const char* name) {
    if (MessageRecord* message = fqGetMessage(name, nullptr); message != nullptr)
        return makeValue(kTagMessage, kernelOffset(message));
    VariableRecord* variable = nullptr;
    ProgramRecord* program = nullptr;
    ObjectRecord* object = nullptr;
    ClassRecord* owner = nullptr;
    int32_t counts[4] = {fqCountVariables(name, &variable), fqCountPrograms(name, &program),
                         fqCountObjects(name, &object), fqCountClasses(name, &owner)};
    int32_t levels[4] = {topLevel(counts[0], variable), topLevel(counts[1], program),
                         topLevel(counts[2], object), topLevel(counts[3], owner)};
    for (int kind = 0; kind < 4; ++kind) {
        if (counts[kind] != 1) continue;
        bool above = true;
        for (int other = 0; other < 4; ++other)
            if (other != kind && counts[other] > 0 && levels[other] >= levels[kind]) above = false;
        if (!above) continue;
        switch (kind) {
        case 0:
            return slotValue(variable);
        case 1:
            return slotValue(program);
        case 2:
            return slotValue(object);
        default:
            return typeValue(owner);
        }
    }
    return gqVoid;
}

} // namespace

// Works on a copy of the argument's text; the STRING itself is never written.
void KernelFetch(Machine* machine) {
    char text[kNameBuffer];
    machine->accumulator = argument(machine, 1);
    fqToCString(machine, text, kNameBuffer);
    Value found;
    if (char* bang = std::strchr(text, '!'); bang != nullptr) {
        *bang = 0;
        found = qualified(text, bang + 1);
    } else {
        found = unqualified(text);
    }
    answer(machine, found);
}
