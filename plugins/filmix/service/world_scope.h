// Graphics worlds in a native's scope: the current one saved (SavedGWorld) and a new one
// no qel object owns yet.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/owned.h>

#include <memory>

namespace filmix {} // namespace filmix
