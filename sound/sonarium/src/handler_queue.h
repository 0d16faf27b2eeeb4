// The deferred-task rings: completion routines that cannot do their work at interrupt
// time put their handler on a ring, and every call into the engine drains the rings on
// the caller's thread.
//
// Three rings of 400 handler pointers: interrupt work deferred by a busy or locked
// handler, idle work (everything that needs memory, the Movie Toolbox or timers), and
// the time-slice ring of handlers that get time on every drain and stay on it. Pushes
// and pops hold one small mutex (the executor thread pushes while the caller's thread
// drains); the handlers themselves run outside it.
//
// A drain pops only what was on the ring when it began: a handler that defers itself
// again waits for the next drain. The rings count every push and pop, so "what was on
// the ring" is exact even while the other thread pushes or pops.
#pragma once

#include <cstdint>

class CInterruptableHandler;

inline constexpr long kHandlerRingSize = 400;

// One ring; zero-filled when made.
struct HandlerRing {
    long head;            // index of the oldest handler
    long tail;            // index where the next push goes
    long count;           // handlers on the ring
    long highest;         // most handlers ever on the ring at once
    std::uint64_t pushes; // handlers pushed since the ring was made
    std::uint64_t pops;   // handlers popped since the ring was made
    CInterruptableHandler* handlers[kHandlerRingSize];
};

class CIdleHandlerQueue {
  public:
    // Makes the three rings; kEngineNoMemory when they cannot be had.
    static long Initialize();
    // Frees the rings; 0.
    static long Terminate();

    // Puts h at the ring's tail; Mavo_ErrQueueFull (reported, h dropped) when it holds
    // 400 already, kEngineBadArgument without the ring.
    static long PushHandler(HandlerRing* ring, CInterruptableHandler* h);
    // Takes the oldest handler; null when the ring is empty.
    static CInterruptableHandler* PopHandler(HandlerRing* ring);
    static long AddTo_InterruptQueue(CInterruptableHandler* h);
    static long AddTo_IdleQueue(CInterruptableHandler* h);
    static long AddTo_TimeSliceQueue(CInterruptableHandler* h);
    // Takes h off the time-slice ring, keeping the others in order; 0.
    static long RemoveFrom_TimeSliceQueue(CInterruptableHandler* h);

    // Runs the deferred interrupt work: each popped handler without an error gets
    // DoInterrupt(atInterrupt); the first non-zero answer stops the drain and is answered.
    // At interrupt time a drain started from within another one on the executor thread
    // does nothing: the outer drain goes on.
    static long DoInterrupt(short atInterrupt);
    // Runs the idle work: each popped handler without an error, locked, gets DoIdle.
    static long DoIdle();
    // Gives each time-slice handler without an error its DoTimeSlice, without popping.
    static long DoTimeSlice();
    // Idle, then interrupt (on the caller's thread), then time-slice work; always 0 (a
    // failure is kept in its handler).
    static long Do_CallAllQueues();

    // Handlers now on a ring, and the most it ever held (0 without the ring).
    static long CurrentCount(HandlerRing* ring);
    static long HighestCount(HandlerRing* ring);

    static HandlerRing* gInterruptTimeQueue;
    static HandlerRing* gIdleTimeQueue;
    static HandlerRing* gTimeSliceQueue;
};
