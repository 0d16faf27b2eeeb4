// The process's one pseudo-random generator: the C library's rand and srand, answering
// numbers from 0 to RAND_MAX (2^31 - 1 with glibc). It is seeded by the random natives,
// by the random seed setter and by the scheduler's INITIALIZETICK, and used without a
// lock: host natives run on the main machine only.
#pragma once

#include <cstdint>

namespace vessa {

// Seeds the generator with the 32 bits of seed.
void seedRandomGenerator(uint32_t seed);
// The generator's next number, 0 to RAND_MAX.
int32_t nextRandom();

} // namespace vessa
