// What the authoring program's tests see of the messages sent to gApplication and the
// window list: each as one line, "MESSAGE arg...", noted by cRecordingEditApplication's
// NOTE (tests/vessa/harness/edit/editor.q).
#pragma once

#include <string>
#include <vector>

namespace harness {

// The notes since the last clear, oldest first.
std::vector<std::string>& editNotes();

} // namespace harness
