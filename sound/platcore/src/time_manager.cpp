// Start-up and shut-down of the library and of the time manager's stores.
#include "time_manager.h"

#include "clock.h"
#include "platcore/os.h"
#include "report.h"

#include <new>

namespace platcore {

CFixedMemoryHeap* gOS_TimeMemoryHeap = nullptr;
CFixedMemoryHeap* gOS_TimerMemoryHeap = nullptr;
CArray* gOS_Timer_Array = nullptr;
CQueue* gCallBackQueue = nullptr;
OS_TimerDataRecord* gOS_Timer_Zero = nullptr;

namespace {

std::int32_t gOS_Kernel_InitializeCtr = 0;

// A stopped, unlisted timer at 0 with no callbacks.
OS_TimerDataRecord TimerTemplate() {
    OS_TimerDataRecord timer{};
    timer.fStart = ZeroTime();
    timer.fStop = ZeroTime();
    timer.fCursor = kCursorFromEnd;
    return timer;
}

// Makes an array object and its storage, or nothing.
template <typename Container, typename... Arguments>
Container* MakeContainer(bool (Container::*init)(), Arguments... arguments) {
    auto* container = new Container(arguments...);
    if (container == nullptr) return nullptr;
    if (!(container->*init)()) {
        delete container;
        return nullptr;
    }
    return container;
}

} // namespace

std::int32_t KernelStartCount() {
    return gOS_Kernel_InitializeCtr;
}

} // namespace platcore

using namespace platcore;

// Creates each store that does not exist yet; OS_ErrNoMemory when one cannot be made
// (the stores made so far stay, and a later call completes the set).
long OS_TimeManager_Initialize(void) {
    FastInitialize();
    if (gOS_TimeMemoryHeap == nullptr)
        gOS_TimeMemoryHeap = CFixedMemoryHeap::Create(kTimeManagerCapacity, sizeof(OS_TimeDataRecord));
    if (gOS_TimerMemoryHeap == nullptr)
        gOS_TimerMemoryHeap = CFixedMemoryHeap::Create(kTimeManagerCapacity, sizeof(OS_TimerDataRecord));
    if (gOS_Timer_Array == nullptr)
        gOS_Timer_Array = MakeContainer(&CArray::IArray, kTimeManagerCapacity,
                                        static_cast<std::uint32_t>(sizeof(OS_TimerDataRecord*)));
    if (gCallBackQueue == nullptr)
        gCallBackQueue = MakeContainer(&CQueue::IQueue, kTimeManagerCapacity,
                                       static_cast<std::uint32_t>(sizeof(QueuedCallback)));
    if (gOS_Timer_Zero == nullptr && gOS_TimerMemoryHeap != nullptr) {
        if (void* block = gOS_TimerMemoryHeap->Allocate())
            gOS_Timer_Zero = new (block) OS_TimerDataRecord(TimerTemplate());
    }
    const bool complete = gOS_TimeMemoryHeap != nullptr && gOS_TimerMemoryHeap != nullptr &&
                          gOS_Timer_Array != nullptr && gCallBackQueue != nullptr &&
                          gOS_Timer_Zero != nullptr;
    return complete ? 0 : OS_ErrNoMemory;
}

// Returns the template, then destroys the heaps, the running list and the queue.
long OS_TimeManager_Terminate(void) {
    if (gOS_Timer_Zero != nullptr && gOS_TimerMemoryHeap != nullptr)
        gOS_TimerMemoryHeap->Free(gOS_Timer_Zero);
    gOS_Timer_Zero = nullptr;
    delete gOS_TimeMemoryHeap;
    gOS_TimeMemoryHeap = nullptr;
    delete gOS_TimerMemoryHeap;
    gOS_TimerMemoryHeap = nullptr;
    delete gOS_Timer_Array;
    gOS_Timer_Array = nullptr;
    delete gCallBackQueue;
    gCallBackQueue = nullptr;
    return 0;
}

// Counted start: the first caller builds the block heap and the time manager.
long OS_Kernel_Initialize(void) {
    if (++gOS_Kernel_InitializeCtr == 1) {
        long result = OS_Memory_Initialize();
        if (result == 0) result = OS_TimeManager_Initialize();
        if (result != 0) OS_Debug_ReportError(result);
    }
    return 0;
}

// Counted stop: the last caller tears the time manager down. A stop without a matching
// start is reported and ignored, so it cannot disable the next start.
long OS_Kernel_Terminate(void) {
    if (gOS_Kernel_InitializeCtr <= 0) {
        OS_Debug_ReportError(OS_ErrBadArgument);
        return 0;
    }
    if (--gOS_Kernel_InitializeCtr == 0) {
        long result = OS_Memory_Terminate();
        if (result == 0) result = OS_TimeManager_Terminate();
        if (result != 0) OS_Debug_ReportError(result);
    }
    return 0;
}
