// Platcore: the platform services library of the sound engine.
//
// Everything here is a plain C function that answers either a value or a result code
// (0 for success, otherwise one of the OS_Err codes below); nothing raises and nothing
// throws. The library keeps one process-wide block heap and, once started with
// OS_Kernel_Initialize, a time manager that owns every time and timer record.
//
// Representation notes a caller must know:
// - Arrays are indexed from 1; index 0 never names an element.
// - An OS_Time holds a value in units of its time scale (units per second) together
//   with the same moment in seconds; comparisons and mixed-scale arithmetic use the
//   seconds.
// - Sizes are byte counts. Block heap requests too large for a block's size field are
//   refused (null), never truncated.
// - Contexts and callback arguments are pointer-wide so that a caller may pass either
//   a number or an address.
//
// Threads: none of these functions locks anything. The block heap, the fixed heaps,
// the arrays, the queues, the time records and the timers are NOT thread-safe: one
// thread at a time uses the library (the host's main thread through the sound engine).
// The one exception is the queue's enqueue, which never allocates and may be entered
// again from a signal handler that interrupts another enqueue on the same thread.
#pragma once

#include <cstddef>
#include <cstdint>

#define PLATCORE_EXPORT __attribute__((visibility("default")))

// Result codes shared by every exported function.
constexpr long OS_ErrNoCallBackQueue = 33401; // the time manager has not been started
constexpr long OS_ErrNoMemory = 33402;        // no memory for a record, a block or an array's storage
constexpr long OS_ErrNullObject = 33501;      // a required object or pointer argument is null
constexpr long OS_ErrBadArgument = 33502;     // an index, count or scale is out of range or 0
constexpr long OS_ErrQueueFull = 33509;       // a queue has no free slot
constexpr long OS_ErrQueueEmpty = 33510;      // a queue holds nothing

extern "C" {

typedef void* OS_Pointer;
typedef char** OS_Handle;
typedef struct OS_TimeDataRecord* OS_Time;
typedef struct OS_TimerDataRecord* OS_Timer;
typedef struct OS_ArrayObject* OS_Array;
typedef struct OS_QueueObject* OS_Queue;
typedef struct OS_FixedHeapObject* OS_FixedHeap;

// Orders two array elements: negative, 0 or positive as a sorts before, with or after b.
typedef long (*OS_CompareFunction)(const void* a, const void* b);
// Answers 0 for a queued element that OS_Queue_Remove should take out.
typedef long (*OS_QueueMatchFunction)(std::intptr_t context, const void* element);
// A timed callback: the caller's identifier, the callback's time, the caller's context.
typedef void (*OS_TimerCallback)(std::uint32_t identifier, OS_Time time, std::intptr_t context);
// A deferred call taken from the callback queue.
typedef void (*OS_CallBackProcedure)(std::intptr_t a, std::intptr_t b, std::intptr_t c);

// Byte strings and memory (all bytes unsigned).
PLATCORE_EXPORT std::size_t OS_Memory_strlen(const unsigned char* text);
PLATCORE_EXPORT void* OS_Memory_memcpy(void* destination, const void* source, std::size_t count);
PLATCORE_EXPORT unsigned char* OS_Memory_strchr(const unsigned char* text, int character);
PLATCORE_EXPORT unsigned char* OS_Memory_strcpy(unsigned char* destination, const unsigned char* source);
PLATCORE_EXPORT unsigned char* OS_Memory_strncpy(unsigned char* destination, const unsigned char* source,
                                                 std::size_t count);
PLATCORE_EXPORT void* OS_Memory_memset(void* destination, int value, std::size_t count);
PLATCORE_EXPORT int OS_Memory_strcmp(const unsigned char* a, const unsigned char* b);
PLATCORE_EXPORT int OS_Memory_memcmp(const void* a, const void* b, std::size_t count);
PLATCORE_EXPORT void OS_Memory_Check(void);

// System blocks that remember their size.
PLATCORE_EXPORT OS_Pointer OS_Pointer_Allocate(std::size_t size, std::uint32_t flags);
PLATCORE_EXPORT OS_Pointer OS_Pointer_AllocateClear(std::size_t size);
PLATCORE_EXPORT std::size_t OS_Pointer_GetSize(OS_Pointer pointer);
PLATCORE_EXPORT OS_Pointer OS_Pointer_Resize(OS_Pointer pointer, std::size_t size);
PLATCORE_EXPORT void OS_Pointer_Free(OS_Pointer pointer);

// Relocatable system blocks reached through a master pointer. The address that
// OS_Handle_Lock answers stays valid until OS_Handle_Unlock; a locked handle is never
// moved, so growing it may fail where an unlocked one would succeed.
PLATCORE_EXPORT OS_Handle OS_Handle_Allocate(std::size_t size, std::uint32_t flags);
PLATCORE_EXPORT OS_Handle OS_Handle_AllocateClear(std::size_t size);
PLATCORE_EXPORT std::size_t OS_Handle_GetSize(OS_Handle handle);
PLATCORE_EXPORT void* OS_Handle_Lock(OS_Handle handle);
PLATCORE_EXPORT void OS_Handle_Unlock(OS_Handle handle);
PLATCORE_EXPORT OS_Handle OS_Handle_Resize(OS_Handle handle, std::size_t size);
PLATCORE_EXPORT void OS_Handle_Free(OS_Handle handle);

// Debug reporters: every diagnostic of the library goes through them. They are silent
// unless the environment variable PLATCORE_DEBUG is set when the library first reports.
PLATCORE_EXPORT long OS_Debug_ReportError(long code, ...);
PLATCORE_EXPORT long OS_Debug_Breakf(const char* format, ...);

// The process-wide block heap (not thread-safe). Blocks start zeroed.
PLATCORE_EXPORT OS_Pointer OS_Block_AllocateClear(std::size_t size, std::uint32_t flags);
PLATCORE_EXPORT OS_Pointer OS_Block_Resize(OS_Pointer pointer, std::size_t size);
PLATCORE_EXPORT void OS_Block_Free(OS_Pointer pointer);
PLATCORE_EXPORT long OS_Memory_Initialize(void);
PLATCORE_EXPORT long OS_Memory_Terminate(void);

// Heaps of fixed-size blocks (not thread-safe).
PLATCORE_EXPORT long OS_FixedHeap_Allocate(std::int32_t count, std::uint32_t elementSize, OS_FixedHeap* heap);
PLATCORE_EXPORT long OS_FixedHeap_Free(OS_FixedHeap heap);
PLATCORE_EXPORT long OS_FixedHeap_Block_Allocate(OS_FixedHeap heap, OS_Pointer* block);
PLATCORE_EXPORT long OS_FixedHeap_Block_Free(OS_FixedHeap heap, OS_Pointer block);
PLATCORE_EXPORT long OS_FixedHeap_CheckBlock(OS_FixedHeap heap, const void* pointer, short* isInHeap);
PLATCORE_EXPORT long OS_FixedHeap_DoIdle(void);

// Growable 1-based arrays of fixed-size elements, optionally kept in order (not thread-safe).
PLATCORE_EXPORT long OS_Array_Allocate(std::int32_t count, std::uint32_t elementSize,
                                       OS_CompareFunction compare, OS_Array* array);
PLATCORE_EXPORT long OS_Array_Release(OS_Array array);
PLATCORE_EXPORT long OS_Array_Count(OS_Array array, std::int32_t* count);
PLATCORE_EXPORT long OS_Array_Push(OS_Array array, const void* element);
PLATCORE_EXPORT long OS_Array_PutAt(OS_Array array, std::int32_t index, const void* element);
PLATCORE_EXPORT long OS_Array_InsertAt(OS_Array array, std::int32_t index, const void* element);
PLATCORE_EXPORT long OS_Array_InsertInOrder(OS_Array array, const void* element);
PLATCORE_EXPORT long OS_Array_Pop(OS_Array array, void* element);
PLATCORE_EXPORT long OS_Array_GetAt(OS_Array array, std::int32_t index, void* element);
PLATCORE_EXPORT long OS_Array_DeleteAt(OS_Array array, std::int32_t index, std::int32_t count);

// Bounded queues of fixed-size elements; enqueue never allocates (not thread-safe).
PLATCORE_EXPORT long OS_Queue_Allocate(std::int32_t count, std::uint32_t elementSize, OS_Queue* queue);
PLATCORE_EXPORT long OS_Queue_Release(OS_Queue queue);
PLATCORE_EXPORT long OS_Queue_Count(OS_Queue queue, std::int32_t* count);
PLATCORE_EXPORT long OS_Queue_IsEmpty(OS_Queue queue, short* isEmpty);
PLATCORE_EXPORT long OS_Queue_Enqueue(OS_Queue queue, const void* element);
PLATCORE_EXPORT long OS_Queue_Dequeue(OS_Queue queue, void* element);
PLATCORE_EXPORT long OS_Queue_Remove(OS_Queue queue, std::intptr_t context, OS_QueueMatchFunction match);

// Library start-up and shut-down, counted: the first start builds everything, the
// last stop tears the time manager down; the block heap lives until the process ends.
PLATCORE_EXPORT long OS_Kernel_Initialize(void);
PLATCORE_EXPORT long OS_Kernel_Terminate(void);
PLATCORE_EXPORT long OS_TimeManager_Initialize(void);
PLATCORE_EXPORT long OS_TimeManager_Terminate(void);

// Time values.
PLATCORE_EXPORT long OS_Time_Allocate(OS_Time* time);
PLATCORE_EXPORT long OS_Time_Free(OS_Time time);
PLATCORE_EXPORT long OS_Time_SetScale(OS_Time time, std::uint32_t scale);
PLATCORE_EXPORT long OS_Time_Copy(OS_Time destination, OS_Time source);
PLATCORE_EXPORT long OS_Time_SetAsLoHi(OS_Time time, std::uint32_t scale, std::uint32_t low,
                                       std::int32_t high);
PLATCORE_EXPORT long OS_Time_SetAs64(OS_Time time, std::uint32_t scale, std::int64_t value);
PLATCORE_EXPORT long OS_Time_SetAsTimeValue(OS_Time time, std::uint32_t scale, double value);
PLATCORE_EXPORT long OS_Time_SetAsString(OS_Time time, const char* text);
PLATCORE_EXPORT long OS_Time_SetToZero(OS_Time time);
PLATCORE_EXPORT long OS_Time_SetToMaximum(OS_Time time);
PLATCORE_EXPORT long OS_Time_SetToSystemTime(OS_Time time);
PLATCORE_EXPORT std::uint32_t OS_Time_GetScale(OS_Time time);
PLATCORE_EXPORT long OS_Time_GetAsLoHi(OS_Time time, std::uint32_t scale, std::uint32_t* low,
                                       std::int32_t* high);
PLATCORE_EXPORT std::int64_t OS_Time_GetAs64(OS_Time time, std::uint32_t scale);
PLATCORE_EXPORT double OS_Time_GetAsTimeValue(OS_Time time, std::uint32_t scale);
PLATCORE_EXPORT long OS_Time_GetAsString(OS_Time time, char* text);
PLATCORE_EXPORT long OS_Time_Add(OS_Time a, OS_Time b);
PLATCORE_EXPORT long OS_Time_Substract(OS_Time a, OS_Time b);
PLATCORE_EXPORT long OS_Time_Compare(OS_Time a, OS_Time b);

// Timers: software clocks running between a start and a stop time at a signed rate.
PLATCORE_EXPORT long OS_Timer_Allocate(OS_Timer* timer);
PLATCORE_EXPORT long OS_Timer_Free(OS_Timer timer);
PLATCORE_EXPORT long OS_Timer_SetDuration(OS_Timer timer, OS_Time duration);
PLATCORE_EXPORT long OS_Timer_SetStartTime(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_SetStopTime(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_SetRate(OS_Timer timer, float rate);
PLATCORE_EXPORT long OS_Timer_GoBy(OS_Timer timer, OS_Time delta);
PLATCORE_EXPORT long OS_Timer_SetTime(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_SetAsTimeValue(OS_Timer timer, std::uint32_t scale, double value);
PLATCORE_EXPORT long OS_Timer_GoTo(OS_Timer timer, short toEnd);
PLATCORE_EXPORT double OS_Timer_GetAsTimeValue(OS_Timer timer, std::uint32_t scale);
PLATCORE_EXPORT long OS_Timer_GetTime(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_GetStartTime(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_GetStopTime(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_GetRate(OS_Timer timer, float* rate);
PLATCORE_EXPORT long OS_Timer_TimePassed(OS_Timer timer, OS_Time time);
PLATCORE_EXPORT long OS_Timer_Finished(OS_Timer timer);
PLATCORE_EXPORT long OS_Timer_Running(OS_Timer timer);
PLATCORE_EXPORT long OS_Timer_AddCallback(OS_Timer timer, std::uint32_t identifier, OS_Time time,
                                          std::intptr_t context, OS_TimerCallback procedure);
PLATCORE_EXPORT long OS_Timer_RemoveCallback(OS_Timer timer, std::uint32_t identifier);
PLATCORE_EXPORT long OS_Timer_RemoveAllCallbacks(OS_Timer timer);
PLATCORE_EXPORT long OS_TimeManager_DoIdle(void);

// Deferred calls, drained one at a time by the idle code.
PLATCORE_EXPORT long OS_CallBackQueue_Enqueue(std::intptr_t a, std::intptr_t b, std::intptr_t c,
                                              OS_CallBackProcedure procedure);
PLATCORE_EXPORT long OS_CallBackQueue_Dequeue(void);
PLATCORE_EXPORT long OS_CallBackQueue_IsEmpty(short* isEmpty);

} // extern "C"
