// The native of the player tests' recording application object (tests/vessa/harness/player/player.q).

#include <cstdio>

#include "host_stub.h"
#include "native_support.h"
#include "player_recorder.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/native.h"
#include "qel/sends.h"

namespace harness {

std::vector<std::string>& applicationNotes() {
    static std::vector<std::string> notes;
    return notes;
}

namespace {

// A value as the notes write it: STRINGs as their text, CHARACTERs as UTF-8, INTEGERs in
// decimal, BOOLEANs as true or false.
std::string noteText(qel::Machine* machine, qel::Value value) {
    switch (value.tag) {
    case qel::kTagNone:
        return "none";
    case qel::kTagBoolean:
        return value.payload != 0 ? "true" : "false";
    case qel::kTagInteger:
        return std::to_string(qel::integerOf(value));
    case qel::kTagCharacter: {
        char32_t code = value.payload;
        std::string text;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        return text;
    }
    default:
        if (qel::isHeapObject(value)) return vessa::stringText(machine, value);
        return "<tag " + std::to_string(value.tag) + ">";
    }
}

} // namespace

} // namespace harness

// NOTE(message, arguments...): notes them; raises self's FAILCODE when message is
// self's FAILMESSAGE.
QEL_NATIVE(cRecordingApplicationNote) {
    const int32_t count = qel::integerOf(machine->frame->slots[qel::kSlotCount]);
    std::string line;
    for (int n = 1; n <= count; ++n) {
        if (n > 1) line += ' ';
        line += harness::noteText(machine, vessa::argumentAt(machine, n));
    }
    harness::applicationNotes().push_back(line);
    qel::Value failMessage = qel::fqGetField(machine, vessa::selfOf(machine), Q_FAILMESSAGE);
    if (count < 1 || !qel::isHeapObject(failMessage)) return;
    if (vessa::stringText(machine, failMessage) != vessa::stringText(machine, vessa::argumentAt(machine, 1)))
        return;
    fqJump(machine, vessa::integerField(machine, vessa::selfOf(machine), Q_FAILCODE));
}
