// Values written into the harness's notes (note_text.h).
#include "note_text.h"

#include "native_support.h"
#include "qel/heap.h"
#include "qel/text.h"

namespace harness {

std::string noteText(qel::Machine* machine, qel::Value value) {
    switch (value.tag) {
    case qel::kTagNone:
        return "none";
    case qel::kTagBoolean:
        return value.payload != 0 ? "true" : "false";
    case qel::kTagInteger:
        return std::to_string(qel::integerOf(value));
    case qel::kTagCharacter: {
        const uint32_t code = value.payload;
        // One code point takes at most 4 bytes in UTF-8, so 8 are enough; the string is built from
        // the returned length, not from a closing NUL.
        char text[8];
        const int32_t length = fqUCS4ToUTF8(machine, &code, sizeof code, text, sizeof text);
        return std::string(text, static_cast<std::size_t>(length));
    }
    default:
        if (qel::isHeapObject(value)) return vessa::stringText(machine, value);
        // Any other immediate value is noted by its tag number alone, without its payload.
        return "<tag " + std::to_string(value.tag) + ">";
    }
}

std::string noteOfArguments(qel::Machine* machine) {
    // The count comes from the running native's frame, so a call may pass any number of arguments;
    // none gives an empty line.
    const int32_t count = qel::integerOf(machine->frame->slots[qel::kSlotCount]);
    std::string line;
    for (int n = 1; n <= count; ++n) {
        // Arguments count from 1, and the space goes before each one but the first: "OPEN", 3 and
        // true give "OPEN 3 true".
        if (n > 1) line += ' ';
        line += noteText(machine, vessa::argumentAt(machine, n));
    }
    return line;
}

} // namespace harness
