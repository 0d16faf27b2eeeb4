// The field's script and text conversions.
#include "edit/field_text.h"

#include "fonts/character_sets.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace scribl {

int16_t fieldScript(qel::Machine* machine) {
    qel::Value code = qel::fqSendFor(machine, qel::kTagInteger, Q_GETCHARACTERSET, *selfSlot(machine));
    return textScript(qel::integerOf(code));
}

int32_t fieldTextLength(qel::Machine* machine) {
    return qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETTEXTLENGTH, *selfSlot(machine)));
}

// Overwrites the accumulator, so a caller that converts afterwards must load its value again.
void requireString(qel::Machine* machine, qel::Value value) {
    machine->accumulator = value;
    fqToStringSize(machine); // refuses anything but a STRING
}

ScriptBytes toScriptBytes(qel::Machine* machine, qel::Value text, int16_t script) {
    machine->accumulator = text;
    ScriptBytes out;
    out.size = fqToScriptStringSize(machine, script);
    // An empty text still asks for one byte, since malloc(0) may return null and would then pass
    // for a lack of memory.
    out.bytes.reset(static_cast<uint8_t*>(std::malloc(out.size > 0 ? size_t(out.size) : 1)));
    if (out.bytes == nullptr) fqJump(machine, qel::kOutOfMemory);
    // The conversion takes its input from the accumulator, so text is loaded again instead of
    // relying on what the size call left there.
    machine->accumulator = text;
    fqToScriptString(machine, script, reinterpret_cast<char*>(out.bytes.get()), out.size);
    return out;
}

} // namespace scribl
