// A program built from one build of laid_out: defines its stub, and prints the slots that
// the natives compiled against the other build's stub read, as "slots a_b_c_d_e_f".
#include "host_stub.h"

#include <cstdio>

#include "reads_slots.h"

int main() {
    std::array<uint16_t, 6> slots = readSlots();
    std::printf("slots");
    for (size_t i = 0; i < slots.size(); ++i)
        std::printf("%c%u", i == 0 ? ' ' : '_', static_cast<unsigned>(slots[i]));
    std::printf("\n");
    return 0;
}
