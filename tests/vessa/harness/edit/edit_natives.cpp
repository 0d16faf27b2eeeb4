// The native of the authoring tests' recording application object
// (tests/vessa/harness/edit/editor.q).

#include "edit_recorder.h"
#include "host_stub.h"
#include "note_text.h"
#include "qel/native.h"

namespace harness {

std::vector<std::string>& editNotes() {
    static std::vector<std::string> notes;
    return notes;
}

} // namespace harness

// NOTE(message, arguments...): notes them as one line.
QEL_NATIVE(cRecordingEditApplicationNote) {
    harness::editNotes().push_back(harness::noteOfArguments(machine));
}
