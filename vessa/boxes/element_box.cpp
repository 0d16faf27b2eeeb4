// What the box kinds share (see element_box.h).
#include "boxes/element_box.h"

#include "host_stub.h"
#include "native_support.h"
#include "qel/sends.h"

namespace vessa::boxes {

Rect elementRectangle(qel::Machine* machine) {
    // The element is read from its call slot again after every send: sends may move it.
    auto element = [&] { return argumentAt(machine, 1); };
    // The cast keeps the low 16 bits, so an answer of 65546 becomes 10.
    auto left =
        static_cast<SInt16>(qel::fqSendFor(machine, qel::kTagInteger, Q_GETRUNTIMEX, element()).payload);
    auto top =
        static_cast<SInt16>(qel::fqSendFor(machine, qel::kTagInteger, Q_GETRUNTIMEY, element()).payload);
    auto width = static_cast<SInt16>(integerField(machine, element(), Q_WIDTH));
    auto height = static_cast<SInt16>(integerField(machine, element(), Q_HEIGHT));
    return rectangleAt(left, top, width, height);
}

BoxWorld::BoxWorld(const Rect& onDestination) : destinationRect(onDestination), localRect(onDestination) {
    GetGWorld(&destination, &device);
    // The offset brings the top left to the origin: left 30 and right 130 become 0 and 100.
    OffsetRect(&localRect, static_cast<SInt16>(-destinationRect.left),
               static_cast<SInt16>(-destinationRect.top));
    if (destination == nullptr || EmptyRect(&destinationRect)) return;
    if (QTNewGWorld(&world, k32ARGBPixelFormat, &localRect, nullptr, nullptr, 0) != noErr) {
        world = nullptr;
        return;
    }
    // The world is disposed here because the destructor skips a null one.
    if (!LockPixels(GetGWorldPixMap(world))) {
        DisposeGWorld(world);
        world = nullptr;
        return;
    }
    // Switching ports comes last, so each failure above leaves the caller's port current.
    SetGWorld(world, nullptr);
}

BoxWorld::~BoxWorld() {
    if (world == nullptr) return;
    // The destination becomes current again before the disposal, even without a copyBack, so the
    // current port is not left pointing at a disposed world.
    SetGWorld(destination, device);
    UnlockPixels(GetGWorldPixMap(world));
    DisposeGWorld(world);
}

void BoxWorld::copyBack() {
    // CopyBits applies the current port's colours, and the gradient leaves its last band's colour
    // set in the world.
    SetGWorld(destination, device);
    CopyBits(worldBits(), destinationBits(), &localRect, &destinationRect, ditherCopy, nullptr);
}

} // namespace vessa::boxes
