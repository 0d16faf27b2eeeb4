// Graphics worlds in a native's scope: the current one saved (SavedGWorld) and a new one
// no qel object owns yet.
#pragma once

#include <toolbox/gworld.h>

#include <memory>

namespace filmix {

// A graphics world no qel object owns yet, disposed of unless released.
struct WorldDisposer {
    void operator()(GWorldPtr world) const { DisposeGWorld(world); }
};
using OwnedWorld = std::unique_ptr<GrafPort, WorldDisposer>;

} // namespace filmix
