// What the box kinds share: the element's rectangle and the off-screen world that the
// filter and the gradient paint in before their result goes onto the destination.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include "qel/machine.h"

namespace vessa::boxes {

// R, the rectangle of the element in argument 1, in the coordinates of the current port:
// left and top its answers to GETRUNTIMEX and GETRUNTIMEY, right and bottom those plus
// its WIDTH and HEIGHT fields, every value taken by its low 16 bits and every sum
// wrapping at 16 bits. Raises kRuntimeFailure for answers or fields that are no INTEGER.
Rect elementRectangle(qel::Machine* machine);

// A 32-bit world the size of R, current for the scope; the port that was current (the
// destination) is current again when the scope ends, and the world is gone.
// It is not usable (false) when no port was current, when R has no area, or when the
// world cannot be made or its pixels locked: the box then draws nothing, silently.
class BoxWorld {
  public:
    explicit BoxWorld(const Rect& onDestination);
    ~BoxWorld();
    BoxWorld(const BoxWorld&) = delete;
    BoxWorld& operator=(const BoxWorld&) = delete;

    explicit operator bool() const { return world != nullptr; }
    // L: R moved so that its top left is (0, 0); the world's bounds.
    const Rect& local() const { return localRect; }
    // R on the destination.
    const Rect& onDestination() const { return destinationRect; }
    const BitMap* worldBits() const { return GetPortBitMapForCopyBits(world); }
    const BitMap* destinationBits() const { return GetPortBitMapForCopyBits(destination); }
    // Makes the destination current and copies the world onto it from L to R
    // (dither-copy mode, no mask), within the destination's clip.
    void copyBack();

  private:
    CGrafPtr destination = nullptr; // the port current when the scope began
    GDHandle device = nullptr;      // its device
    GWorldPtr world = nullptr;      // the box's world, or null when not usable
    Rect destinationRect;           // R
    Rect localRect;                 // L
};

} // namespace vessa::boxes
