// The time manager's stores, made by OS_TimeManager_Initialize and torn down by
// OS_TimeManager_Terminate. Every time and timer record comes from its fixed heaps.
// Not thread-safe: started, used and stopped from one thread.
#pragma once

#include "array.h"
#include "fixed_memory_heap.h"
#include "queue.h"
#include "timer_record.h"

namespace platcore {

// Blocks per growth of the record heaps, and room in the running list and the queue.
inline constexpr std::int32_t kTimeManagerCapacity = 2048;

extern CFixedMemoryHeap* gOS_TimeMemoryHeap;  // time records
extern CFixedMemoryHeap* gOS_TimerMemoryHeap; // timer records
extern CArray* gOS_Timer_Array;               // running timers (OS_TimerDataRecord*)
extern CQueue* gCallBackQueue;                // QueuedCallback records
extern OS_TimerDataRecord* gOS_Timer_Zero;    // the template every new timer copies

// The start-up counter of OS_Kernel_Initialize and OS_Kernel_Terminate.
std::int32_t KernelStartCount();

} // namespace platcore
