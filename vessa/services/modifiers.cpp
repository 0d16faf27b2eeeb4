// The modifier keys of gModifiers, the beep and the space-bar test.
//
// CHANGEKEYS keeps one process-wide word of the modifiers it saw last and writes the four
// fields only when the keys differ from it, so a value qel code wrote into a field stays
// until the keys change. The TEST... natives read the keys of the moment and touch
// neither the fields nor that word.

#include <toolbox/alerts.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "services/key_map.h"

namespace {

// Bits of the modifier word, as the event records carry them.
enum ModifierBit : uint16_t {
    kCommandBit = 0x0100,
    kShiftBit = 0x0200,
    kOptionBit = 0x0800,
    kControlBit = 0x1000
};

// The modifier word CHANGEKEYS saw last; 0 at start. Main machine only.
uint16_t lastModifiers = 0;

// The modifier word of a key map.
uint16_t modifierWord(const vessa::KeyMap& keys) {
    uint16_t word = 0;
    if (vessa::isKeyDown(keys, vessa::kCommandKey)) word |= kCommandBit;
    if (vessa::isKeyDown(keys, vessa::kControlKey)) word |= kControlBit;
    if (vessa::isKeyDown(keys, vessa::kOptionKey)) word |= kOptionBit;
    if (vessa::isKeyDown(keys, vessa::kShiftKey)) word |= kShiftBit;
    return word;
}

// Answers whether key code is down now.
void answerKeyDown(qel::Machine* machine, uint8_t code) {
    vessa::answerBoolean(machine, vessa::isKeyDown(vessa::readKeyMap(), code));
}

} // namespace

// BEEP: the system alert sound, 30 ticks long.
QEL_NATIVE(oModifiersBeep) {
    SysBeep(30);
}

// CHANGEKEYS: false, writing nothing, when the modifiers equal the last word; otherwise
// the word is kept and COMMANDKEY, CONTROLKEY, OPTIONKEY and SHIFTKEY are written, in
// this order; true.
QEL_NATIVE(oModifiersChangeKeys) {
    const uint16_t word = modifierWord(vessa::readKeyMap());
    if (word == lastModifiers) {
        vessa::answerBoolean(machine, false);
        return;
    }
    lastModifiers = word;
    const std::pair<uint16_t, uint16_t> fields[] = {{Q_COMMANDKEY, kCommandBit},
                                                    {Q_CONTROLKEY, kControlBit},
                                                    {Q_OPTIONKEY, kOptionBit},
                                                    {Q_SHIFTKEY, kShiftBit}};
    for (const auto& [field, bit] : fields)
        qel::fqPutField(machine, vessa::selfOf(machine), field, qel::makeBoolean((word & bit) != 0));
    vessa::answerBoolean(machine, true);
}

QEL_NATIVE(oModifiersTestCommandKey) {
    answerKeyDown(machine, vessa::kCommandKey);
}
QEL_NATIVE(oModifiersTestControlKey) {
    answerKeyDown(machine, vessa::kControlKey);
}
QEL_NATIVE(oModifiersTestOptionKey) {
    answerKeyDown(machine, vessa::kOptionKey);
}
QEL_NATIVE(oModifiersTestShiftKey) {
    answerKeyDown(machine, vessa::kShiftKey);
}
QEL_NATIVE(cUIWindowListTestSpaceBar) {
    answerKeyDown(machine, vessa::kSpaceKey);
}
