// The variant's collection, its layers, and the element's stage, clip and colour.
#include "natives/variant_access.h"

#include <vessa/host_kinds.h>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/sends.h"

namespace stratum::natives {

// CREATE sets this before it calls a reader; while it is null, the alert's reporter returns
// without showing anything.
qel::Machine* gQContext = nullptr;

LayerCollection* VariantCollection(qel::Machine* machine) {
    const qel::Value data = qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA);
    // The check looks at the accumulator, where the field read has just left DATA, so no other
    // call may come between the two.
    fqVerify(machine, qel::kTagPointer);
    if (data.payload == 0) return nullptr;
    return static_cast<LayerCollection*>(fqLookupHandle(machine, data.payload, vessa::kLayerCollectionKind));
}

LayerRecord* LayerNumbered(LayerCollection* collection, int32_t number) {
    // With a count of 3, numbers 1 to 3 give indexes 0 to 2, while 0 and 4 give null. The record
    // lies inside the collection, so the pointer must not be used after DELETE frees it.
    if (collection == nullptr || number < 1 || number > collection->count) return nullptr;
    return &collection->records[number - 1];
}

LayerRecord& RequiredLayer(qel::Machine* machine, int32_t number) {
    LayerRecord* record = LayerNumbered(VariantCollection(machine), number);
    // fqJump does not return, so the dereference below never meets null.
    if (record == nullptr) fqJump(machine, qel::kRuntimeFailure);
    return *record;
}

GWorldPtr StageOffscreen(qel::Machine* machine, qel::Value element) {
    const qel::Value stage = qel::fqGetField(machine, element, Q_RUNTIME);
    const qel::Value world = qel::fqSendFor(machine, qel::kTagPointer, Q_GETQTOFFSCREEN, stage);
    return static_cast<GWorldPtr>(fqLookupHandle(machine, world.payload, vessa::kGraphicsWorldKind));
}

RgnHandle ElementClip(qel::Machine* machine, qel::Value element) {
    const qel::Value region = qel::fqGetField(machine, element, Q_CLIPREGION);
    const qel::Value data = qel::fqGetField(machine, region, Q_DATA);
    fqVerify(machine, qel::kTagHandle);
    // With null, BLIT draws nothing for a picture still held by its importer, but hands the null
    // on when it copies an offscreen.
    if (data.payload == 0) return nullptr;
    return static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
}

RGBColor ElementColour(qel::Machine* machine, qel::Value element) {
    return vessa::colourOfFields(machine, element, Q_RED, Q_GREEN, Q_BLUE);
}

} // namespace stratum::natives
