// The compiled-module writer's internal entry: the stream of a module in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/module.h"

namespace qel {

// The compiled form of module's records. Whatever cannot be written is reported, and
// kReportedErrors is raised on the writer machine before anything is answered.
std::vector<uint8_t> writeModuleImage(ModuleRecord* module);

} // namespace qel
