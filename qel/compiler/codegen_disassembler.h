// A readable listing of a code block: one instruction per line with its offset, its
// opcode's name and its operand (targets, slots, constants, data).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qel {

// The listing of block, or the listing up to the first byte that cannot be decoded,
// followed by a line saying why.
std::string disassemble(std::span<const uint8_t> block);

} // namespace qel
