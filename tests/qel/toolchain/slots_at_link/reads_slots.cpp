// Compiled once, against the stub of laid_out in source order; linked into both programs.
#include "host_stub.h"

#include "reads_slots.h"

std::array<uint16_t, 6> readSlots() {
    return {Q_ALPHA, Q_BETA, Q_GAMMA, Q_CFIRST, Q_CSECOND, Q_LAID_OUT};
}
