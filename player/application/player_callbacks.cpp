// The player's pending quit, carried out from its handlers (player_callbacks.h).
#include "player_callbacks.h"

#include "host_stub.h"
#include "player_state.h"

namespace player {

void carryOutPendingQuit(qel::Machine* machine) {
    if (gQuitState == kQuitForced)
        sendToApplication(machine, Q_QUIT);
    else if (gQuitState == kQuitAsked)
        sendToApplication(machine, Q_DOQUIT);
}

} // namespace player
