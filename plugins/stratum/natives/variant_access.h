// What the layered image natives share: the variant's collection behind its DATA, a layer
// by its number, the stage and element values BLIT reads, and the machine the last
// CREATE ran on (the region-size alert shows on it).
//
// The receiver of every native is the variant (call slot 1), read again after each send
// since a send may move it; BLIT's element is its argument 1.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/regions.h>

#include "layers/layer_collection.h"
#include "qel/machine.h"
#include "qel/value.h"

namespace stratum::natives {

// The collection in the variant's DATA: a POINTER (else kRuntimeFailure) whose id is a
// live entry of the collection kind (a stale or forged id: kRuntimeFailure); null for a
// null POINTER.
LayerCollection* VariantCollection(qel::Machine* machine);
// The record of layer number (1 the top-most); null outside 1 to count.
LayerRecord* LayerNumbered(LayerCollection* collection, int32_t number);
// The same for ASBITMAP and FILLWITHCOLOR: no collection or a number outside 1 to count
// raises kRuntimeFailure.
LayerRecord& RequiredLayer(qel::Machine* machine, int32_t number);

// The stage's QuickTime offscreen: the element's RUNTIME answers GETQTOFFSCREEN with it.
GWorldPtr StageOffscreen(qel::Machine* machine, qel::Value element);
// The region of the element's CLIPREGION, whose DATA must be a HANDLE (else
// kRuntimeFailure); null for a null HANDLE (no clip region).
RgnHandle ElementClip(qel::Machine* machine, qel::Value element);
// The element's colour (RED, GREEN, BLUE, each × 256).
RGBColor ElementColour(qel::Machine* machine, qel::Value element);

// Makes sure the record's picture is an offscreen (see bitmap_natives.cpp); 0 or the
// error of drawing a deferred picture.
OSErr ImageLayer_CreateBitmap(LayerCollection& collection, LayerRecord& record, bool force32);

// The machine the last CREATE ran on, for the region-size alert; null before any.
extern qel::Machine* gQContext;

} // namespace stratum::natives
