// Natives of the KERNEL object that configure the compiler: the debug flag, the other
// configuration flags, the default export level and the list of option names that
// decide which option sections of qel source are compiled.
//
// The list holds each name with its NUL and ends with one empty name; all of it must fit
// in 1023 bytes. The compiler reads these settings under the writer side of the kernel
// lock, so they change only under it too.

#include <cstring>

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/kernel.h"
#include "qel/names.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

constexpr size_t kOptionLimit = kOptionBytes - 1; // bytes the list may fill, final name included

// Bytes of the list before its final empty name.
size_t usedBytes(const char* list) {
    size_t used = 0;
    while (list[used] != 0)
        used += std::strlen(list + used) + 1;
    return used;
}

bool listHolds(const char* list, const char* name) {
    for (const char* entry = list; *entry != 0; entry += std::strlen(entry) + 1)
        if (fqCompareName(entry, name) == 0) return true;
    return false;
}

// Appends name; raises when the list with its final empty name would pass the limit.
void appendName(Machine* machine, char* list, const char* name) {
    size_t used = usedBytes(list);
    size_t length = std::strlen(name);
    if (length == 0 || used + length + 1 + 1 > kOptionLimit) fqJump(machine, kRuntimeFailure);
    std::memcpy(list + used, name, length + 1);
    list[used + length + 1] = 0;
}

// The text of STRING argument n; anything else, or a text that cannot be an option, raises.
void optionName(Machine* machine, int n, char* buffer) {
    machine->accumulator = argument(machine, n);
    fqToCString(machine, buffer, static_cast<int32_t>(kOptionBytes));
}

// Holds the writer side for the settings' change.
class SettingsWriter {
  public:
    explicit SettingsWriter(Machine* machine) : machine(machine) { fqLockKernelWriter(machine); }
    ~SettingsWriter() { fqUnlockKernelWriter(machine); }
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

  private:
    Machine* machine;
};

// The low byte of BOOLEAN argument n.
uint8_t flag(Machine* machine, int n) {
    return static_cast<uint8_t>(argument(machine, n, kTagBoolean).payload & 0xFF);
}

} // namespace

// Every argument is checked before anything changes, so a refused call leaves the old
// settings whole.
void KernelConfigureQ(Machine* machine) {
    uint8_t debug = flag(machine, 1);
    uint8_t second = flag(machine, 2);
    uint8_t third = flag(machine, 3);
    uint8_t exported = flag(machine, 4);
    char list[kOptionBytes] = {};
    char name[kOptionBytes];
    for (int n = 5; n <= argumentCount(machine); ++n) {
        optionName(machine, n, name);
        appendName(machine, list, name);
    }
    SettingsWriter writer(machine);
    gqKernel->debug = debug;
    gqKernel->secondFlag = second;
    gqKernel->thirdFlag = third;
    gqKernel->exportByDefault = exported;
    std::memcpy(gqKernel->options, list, sizeof list);
}

void KernelConfigureQOption(Machine* machine) {
    char name[kOptionBytes];
    optionName(machine, 1, name);
    SettingsWriter writer(machine);
    if (!listHolds(gqKernel->options, name)) appendName(machine, gqKernel->options, name);
}

void KernelTestQOption(Machine* machine) {
    char name[kOptionBytes];
    optionName(machine, 1, name);
    answerBoolean(machine, listHolds(gqKernel->options, name));
}
