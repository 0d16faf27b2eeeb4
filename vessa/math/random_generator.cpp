// The process's pseudo-random generator (see random_generator.h).

#include "math/random_generator.h"

#include <cstdlib>

namespace vessa {

void seedRandomGenerator(uint32_t seed) {
    std::srand(seed);
}

int32_t nextRandom() {
    return std::rand();
}

} // namespace vessa
