// What the player's tests see of the messages sent to gApplication: each as one line,
// "MESSAGE arg...", noted by cRecordingApplication's NOTE (tests/vessa/harness/player/player.q).
#pragma once

#include <string>
#include <vector>

namespace harness {

// The notes since the last clear, oldest first.
std::vector<std::string>& applicationNotes();

} // namespace harness
