// The callback queue: deferred calls that any code, also a signal handler, may post
// (posting never allocates) and that the idle code drains one at a time.
#include "platcore/os.h"
#include "report.h"
#include "time_manager.h"

using namespace platcore;

// Posts a call; a full queue drops it.
long OS_CallBackQueue_Enqueue(std::intptr_t a, std::intptr_t b, std::intptr_t c,
                              OS_CallBackProcedure procedure) {
    if (gCallBackQueue == nullptr) return Reported(OS_ErrNoCallBackQueue);
    if (procedure == nullptr) return Reported(OS_ErrNullObject);
    const QueuedCallback call{a, b, c, procedure};
    gCallBackQueue->Enqueue(&call);
    return 0;
}

// Takes the oldest call and makes it; an empty queue calls nothing.
long OS_CallBackQueue_Dequeue(void) {
    if (gCallBackQueue == nullptr) return Reported(OS_ErrNoCallBackQueue);
    QueuedCallback call{};
    if (gCallBackQueue->Dequeue(&call) == 0) call.procedure(call.a, call.b, call.c);
    return 0;
}

long OS_CallBackQueue_IsEmpty(short* isEmpty) {
    if (gCallBackQueue == nullptr) return Reported(OS_ErrNoCallBackQueue);
    if (isEmpty == nullptr) return Reported(OS_ErrNullObject);
    *isEmpty = gCallBackQueue->Available() == 0 ? 1 : 0;
    return 0;
}
