// The player's process-wide state (player_state.h).
#include "player_state.h"

namespace player {

bool gRunning = false;
int32_t gQuitState = kNoQuit;
int32_t gRunningModalWindow = 0;
int32_t gRunningBlockCallBacks = 0;
bool gMouseDown = false;
Point gWindowOffset{0, 0};
Rect gWindowAdjustment{0, 0, 0, 0};

} // namespace player
