// What the image variants' natives share (see image_support.h).
#include "images/image_support.h"

#include <toolbox/image_compression.h>
#include <vessa/host_kinds.h>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/sends.h"

namespace filmix::images {

GWorldPtr StageOffscreen(qel::Machine* machine) {
    const qel::Value stage = qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_RUNTIME);
    // The stage comes from the element before this send, because the send may move the call slots.
    // The world stays the stage's own, so callers draw into it and do not dispose of it.
    const qel::Value world = qel::fqSendFor(machine, qel::kTagPointer, Q_GETQTOFFSCREEN, stage);
    return static_cast<GWorldPtr>(fqLookupHandle(machine, world.payload, vessa::kGraphicsWorldKind));
}

RgnHandle ElementClip(qel::Machine* machine) {
    const qel::Value region = qel::fqGetField(machine, vessa::argumentAt(machine, 1), Q_CLIPREGION);
    const qel::Value data = qel::fqGetField(machine, region, Q_DATA);
    // The lookup sees only the payload, so the tag is tested first. The region is borrowed: BLIT
    // intersects it into a temporary region and leaves this one unchanged.
    if (data.tag != qel::kTagHandle) fqJump(machine, qel::kOutOfMemory);
    return static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
}

SInt16 ElementMode(qel::Machine* machine) {
    const qel::Value element = vessa::argumentAt(machine, 1);
    // Narrowing comes before the test below, so an answer of 65535 also becomes -1 and selects the
    // default.
    const auto mode =
        static_cast<SInt16>(qel::fqSendFor(machine, qel::kTagInteger, Q_GETMODE, element).payload);
    if (mode != -1) return mode;
    // The receiver is read only after the send, which may have moved it. The default is not tested
    // again.
    return static_cast<SInt16>(vessa::integerField(machine, vessa::selfOf(machine), Q_DEFAULTMODE));
}

RGBColor ElementColour(qel::Machine* machine) {
    return vessa::colourOfFields(machine, vessa::argumentAt(machine, 1), Q_RED, Q_GREEN, Q_BLUE);
}

RGBColor ModeColour(qel::Machine* machine, SInt16 mode) {
    return GraphicsModeTakesColour(mode) ? ElementColour(machine) : RGBColor{0, 0, 0};
}

ComponentInstance VariantImporter(qel::Machine* machine) {
    const qel::Value data = qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA);
    // The check is given the tag but not the value, so it stays directly behind the field read.
    fqVerify(machine, qel::kTagHandle);
    return static_cast<ComponentInstance>(
        fqLookupHandle(machine, data.payload, vessa::kComponentInstanceKind));
}

GWorldPtr VariantBitmap(qel::Machine* machine) {
    const qel::Value data = qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA);
    fqVerify(machine, qel::kTagPointer);
    // SAVE and PRINTPLUS call this outside Swallowing, so there the raise reaches their caller.
    if (data.payload == 0) fqJump(machine, qel::kOutOfMemory);
    return static_cast<GWorldPtr>(fqLookupHandle(machine, data.payload, vessa::kGraphicsWorldKind));
}

const MatrixRecord& MatrixOf(qel::Machine* machine, qel::Value pointer) {
    if (pointer.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    // This refers to the block that DeleteMatrix frees, not to a copy; both TRANSFORM natives copy
    // it into a local before going on.
    return *static_cast<const MatrixRecord*>(fqLookupHandle(machine, pointer.payload, vessa::kMatrixKind));
}

OwnedRegion TemporaryRegion(qel::Machine* machine) {
    OwnedRegion region(NewRgn());
    if (region == nullptr) fqJump(machine, qel::kOutOfMemory);
    return region;
}

} // namespace filmix::images
