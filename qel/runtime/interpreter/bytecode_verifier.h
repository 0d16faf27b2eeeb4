// The load-time check of code blocks.
//
// Code comes from compiled modules, which are outside input. Before a block can run,
// every instruction is decoded once: opcodes must exist, operands must lie inside the
// block, reference slots inside the module's table, native selectors inside its natives,
// call slots inside the routine's arguments and locals, constants well formed, and every
// jump, skip and handler target must be the start of an instruction. Control may not run
// off the end of the block. The interpreter then trusts verified code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "qel/machine.h"

namespace qel {

struct CodeLimits {
    uint32_t referenceCount = 0; // slots of the module's reference table
    uint32_t nativeCount = 0;    // natives of the module (selectors 1..nativeCount)
};

// Answers "" for a block that may run, else what is wrong with it and where.
std::string verifyCode(std::span<const uint8_t> block, const CodeLimits& limits);

// verifyCode, reporting a fault for the routine named owner and raising kReportedErrors.
void fqVerifyCode(Machine* machine, const char* owner, std::span<const uint8_t> block,
                  const CodeLimits& limits);

} // namespace qel
