// Resource chain internals shared by the Resource Manager's source files.
#pragma once

#include <toolbox/resources.h>

#include <functional>
#include <span>

namespace toolbox::resources {

// Finds the resource as GetResource would and calls use with its built bytes while the
// chain is locked, without making a handle. Sets ResError; false when it is not found.
bool ReadResourceBytes(ResType type, SInt16 id,
                       const std::function<void(std::span<const unsigned char>)>& use);

} // namespace toolbox::resources
