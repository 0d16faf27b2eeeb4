// The interrupt executor: the one thread on which every completion routine runs (Sound
// Manager callbacks, asynchronous file reads, data-handler reads).
//
// Completion routines of the platform are written for interrupt level: they run one at a
// time, never interrupt one another, and must not block or allocate. Here that is a
// single thread that runs posted routines in posting order. Whoever finishes a piece of
// work (the audio device thread, an I/O thread, the caller itself) posts the routine and
// goes on: posting never blocks and never allocates. A posted entry is three
// pointer-wide words handed back to the routine unchanged, so a routine can carry a
// record and two parameters without memory of its own.
//
// Posts go into a fixed ring of kInterruptQueueCapacity entries; a post into a full ring
// is refused (false) rather than waiting. The thread starts with the first post and
// lives as long as the process.
//
// Tests fix the order of events by holding the executor: while held it starts no
// routine (a routine already running finishes first), posts wait in the ring, and the
// holder may run them one at a time on its own thread with RunHeldInterruptRoutine.
// Holds nest; the executor resumes when the last hold is released.
#pragma once

#include <toolbox/types.h>

#include <cstdint>

// A completion routine: the three words given to PostInterruptRoutine.
using InterruptRoutine = void (*)(std::intptr_t a, std::intptr_t b, std::intptr_t c);

// Entries the ring holds at most.
inline constexpr std::size_t kInterruptQueueCapacity = 4096;

// Queues routine(a, b, c) to run on the executor after everything posted before it;
// false (nothing queued) for a null routine or a full ring. Never blocks.
TOOLBOX_API bool PostInterruptRoutine(InterruptRoutine routine, std::intptr_t a, std::intptr_t b,
                                      std::intptr_t c);

// Stops the executor from starting routines; returns once no routine is running.
// Called on the executor itself (from a routine) it refuses and answers false.
TOOLBOX_API bool HoldInterruptExecutor();
// Gives back one hold; the executor goes on when none is left.
TOOLBOX_API void ReleaseInterruptExecutor();
// While held: runs the oldest posted routine on the calling thread, as the executor
// would; false when the executor is not held or nothing is posted.
TOOLBOX_API bool RunHeldInterruptRoutine();

// Waits until no routine is running and, unless the executor is held, none is posted.
// Does nothing on the executor itself.
TOOLBOX_API void WaitForInterruptExecutorIdle();
// Routines posted and not yet started.
TOOLBOX_API std::size_t PendingInterruptRoutines();
// True while the calling thread runs a posted routine (on the executor, or a held step):
// the code running is at interrupt level.
TOOLBOX_API bool AtInterruptLevel();
