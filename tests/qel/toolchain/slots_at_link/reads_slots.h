// The slots of laid_out's entities as natives compiled elsewhere read them.
#pragma once

#include <array>
#include <cstdint>

// ALPHA, BETA, GAMMA, cFirst, cSecond, laid_out.
std::array<uint16_t, 6> readSlots();
