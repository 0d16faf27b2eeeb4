// What the plug-in's natives share (see native_frame.h).
#include "native/native_frame.h"

#if OSTREL_NATIVE_ENTRY_HOOK
#include <dlfcn.h>
#endif

namespace merrow {

#if OSTREL_NATIVE_ENTRY_HOOK
void noteEntry(const char* native) {
    using EntryHook = void (*)(const char*);
    static const auto hook = reinterpret_cast<EntryHook>(dlsym(RTLD_DEFAULT, "ostrelNativeEntered"));
    if (hook != nullptr) hook(native);
}
#endif

std::string stringBytes(qel::Machine* machine, qel::Value value) {
    machine->accumulator = value;
    int32_t size = fqToStringSize(machine);
    auto bytes = buffer<std::string>(machine, static_cast<std::size_t>(size));
    fqToString(machine, bytes.data(), size);
    return bytes;
}

std::string boundedStringArgument(qel::Machine* machine, int n, int32_t size) {
    auto copy = buffer<std::string>(machine, static_cast<std::size_t>(size));
    machine->accumulator = argumentAt(machine, n);
    fqToCString(machine, copy.data(), size);
    copy.resize(copy.find('\0'));
    return copy;
}

std::vector<uint16_t> stringUnits(qel::Machine* machine, qel::Value value) {
    machine->accumulator = value;
    int32_t count = fqToUnicodeStringSize(machine);
    if (count == 0) return {};
    auto units = buffer<std::vector<uint16_t>>(machine, static_cast<std::size_t>(count));
    machine->accumulator = value;
    fqToUnicodeString(machine, units.data(), count);
    return units;
}

qel::Value newString(qel::Machine* machine, std::span<const uint8_t> bytes) {
    fqFromString(machine, reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return machine->accumulator;
}

void answerBytes(qel::Machine* machine, std::span<const uint8_t> bytes) {
    qel::fqAnswer(machine, newString(machine, bytes));
}

qel::Value newStringOfUnits(qel::Machine* machine, std::span<const uint16_t> units) {
    fqFromUnicodeString(machine, units.data(), static_cast<int32_t>(units.size()));
    return machine->accumulator;
}

void putIntegerField(qel::Machine* machine, uint16_t id, int32_t value) {
    qel::fqPutField(machine, selfOf(machine), id, qel::makeInteger(value));
}

bool askSelf(qel::Machine* machine, uint16_t id) {
    return qel::fqSendFor(machine, qel::kTagBoolean, id, selfOf(machine)).payload != 0;
}

} // namespace merrow
