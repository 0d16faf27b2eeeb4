// The player's program entry: start-up, then the whole run in the language kernel, which
// loads the player's host module RunVessa from the main bundle and runs its main program.

#include "startup/player_startup.h"

int main(int argc, char** argv) {
    return player::RunPlayer(argc, argv, player::RunPlayerKernel);
}
