// The current graphics world saved for a native's scope and made current again when the
// scope ends, however it ends (a raise unwinds through it).
#pragma once

#include <toolbox/gworld.h>

#include <memory>

namespace filmix {

class SavedWorld {
  public:
    SavedWorld() { GetGWorld(&port_, &device_); }
    ~SavedWorld() { SetGWorld(port_, device_); }
    SavedWorld(const SavedWorld&) = delete;
    SavedWorld& operator=(const SavedWorld&) = delete;
    CGrafPtr port() const { return port_; }

  private:
    CGrafPtr port_ = nullptr;
    GDHandle device_ = nullptr;
};

// A graphics world no qel object owns yet, disposed of unless released.
struct WorldDisposer {
    void operator()(GWorldPtr world) const { DisposeGWorld(world); }
};
using OwnedWorld = std::unique_ptr<GrafPort, WorldDisposer>;

} // namespace filmix
