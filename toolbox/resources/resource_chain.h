// Resource chain internals shared by the Resource Manager's source files.
#pragma once

#include "resources/resource_parser.h"

#include <toolbox/resources.h>

#include <functional>
#include <span>

namespace toolbox::resources {

// Finds the resource as GetResource would and calls use with its built bytes while the
// chain is locked, without making a handle. Sets ResError; false when it is not found.
bool ReadResourceBytes(ResType type, SInt16 id,
                       const std::function<void(std::span<const unsigned char>)>& use);
// The same, handing over the whole entry (with what it keeps beside its bytes).
bool ReadResourceEntry(ResType type, SInt16 id, const std::function<void(const ResourceEntry&)>& use);

} // namespace toolbox::resources
