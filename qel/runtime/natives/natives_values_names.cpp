// Natives of TYPE and MESSAGE: their names, and the conversion messages a class answers.

#include <cstring>
#include <string>

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

// The name as a STRING, or NONE for a record without one.
void answerName(Machine* machine, const char* name) {
    if (name == nullptr) {
        answer(machine, gqVoid);
        return;
    }
    fqFromCString(machine, name);
    answerAccumulator(machine);
}

// The global message prefix + the argument message's name, when self's class has it as a
// method; NONE otherwise, also for a self or an argument of another class.
void answerConversion(Machine* machine, const char* prefix) {
    answer(machine, gqVoid);
    Value type = self(machine);
    if (type.tag != kTagType || type.payload == 0 || argumentCount(machine) < 1) return;
    Value named = argument(machine, 1);
    if (named.tag != kTagMessage || named.payload == 0) return;
    const char* name = kernelPointer<MessageRecord>(named.payload)->name;
    if (name == nullptr) return;
    std::string wanted = std::string(prefix) + name;
    MessageRecord* conversion = fqGetMessage(wanted.c_str(), nullptr);
    if (conversion == nullptr) return;
    if (ownMethod(kernelPointer<ClassRecord>(type.payload), conversion) == nullptr) return;
    answer(machine, makeValue(kTagMessage, kernelOffset(conversion)));
}

} // namespace

void TypeToString(Machine* machine) {
    answerName(machine, recordOf<ClassRecord>(machine, self(machine))->name);
}

void MessageToString(Machine* machine) {
    answerName(machine, recordOf<MessageRecord>(machine, self(machine))->name);
}

void TypeMakeFromMessage(Machine* machine) {
    answerConversion(machine, "From");
}

void TypeMakeToMessage(Machine* machine) {
    answerConversion(machine, "To");
}

extern "C" {

void MessageSupplyingClass(qel::Machine* machine) {
    auto* message = recordOf<MessageRecord>(machine, self(machine));
    auto* owner = recordOf<ClassRecord>(machine, argument(machine, 1, kTagType));
    answerBoolean(machine, ownField(owner, message) || ownMethod(owner, message) != nullptr);
}

} // extern "C"
