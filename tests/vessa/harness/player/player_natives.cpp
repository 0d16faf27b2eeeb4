// The native of the player tests' recording application object (tests/vessa/harness/player/player.q).

#include <cstdio>

#include "host_stub.h"
#include "native_support.h"
#include "note_text.h"
#include "player_recorder.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace harness {

std::vector<std::string>& applicationNotes() {
    static std::vector<std::string> notes;
    return notes;
}

} // namespace harness

// NOTE(message, arguments...): notes them; raises self's FAILCODE when message is
// self's FAILMESSAGE.
QEL_NATIVE(cRecordingApplicationNote) {
    const int32_t count = qel::integerOf(machine->frame->slots[qel::kSlotCount]);
    harness::applicationNotes().push_back(harness::noteOfArguments(machine));
    qel::Value failMessage = qel::fqGetField(machine, vessa::selfOf(machine), Q_FAILMESSAGE);
    if (count < 1 || !qel::isHeapObject(failMessage)) return;
    if (vessa::stringText(machine, failMessage) != vessa::stringText(machine, vessa::argumentAt(machine, 1)))
        return;
    fqJump(machine, vessa::integerField(machine, vessa::selfOf(machine), Q_FAILCODE));
}
