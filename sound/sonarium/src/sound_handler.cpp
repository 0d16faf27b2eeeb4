// The sound channel's event operations.
#include "sound_handler.h"

// Events are only recorded here, in flags or counters, and each Send operation answers 0. A flag
// raised twice before ClearEventFlags shows once.
long CSoundHandler::SendBegunEvent() {
    fBegunFlag = 1;
    return 0;
}

// Two counts: ClearEventFlags resets the first, while the total runs on.
long CSoundHandler::SendStreamUnderflowEvent() {
    fUnderflowCount.fetch_add(1);
    fTotalUnderflowCount.fetch_add(1);
    return 0;
}

long CSoundHandler::SendLoopedEvent() {
    fLoopedFlag = 1;
    return 0;
}

long CSoundHandler::SendFinishedEvent() {
    fFinishedFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamDoneEvent() {
    fStreamDoneFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamOpenEvent() {
    fStreamOpenFlag = 1;
    return 0;
}

long CSoundHandler::SendStreamReadyEvent() {
    fStreamReadyFlag = 1;
    return 0;
}

long CSoundHandler::SendFadeBegunEvent() {
    fFadeCount.fetch_add(1);
    return 0;
}

long CSoundHandler::SendFadeFinishedEvent() {
    fFadeFinishedFlag = 1;
    // Balances SendFadeBegunEvent, so the count is of fades still running.
    fFadeCount.fetch_sub(1);
    return 0;
}

// Leaves fTotalUnderflowCount alone.
void CSoundHandler::ClearEventFlags() {
    fBegunFlag = 0;
    fUnderflowCount = 0;
    fLoopedFlag = 0;
    fFinishedFlag = 0;
    fStreamOpenFlag = 0;
    fStreamReadyFlag = 0;
    fStreamDoneFlag = 0;
    fFadeCount = 0;
    fFadeBegunReported = 0;
    fFadeFinishedFlag = 0;
}
