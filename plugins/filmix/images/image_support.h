// What the image variants' natives share: the element's stage offscreen, clip region,
// graphics mode and colour, the variants' importers, bitmaps and matrices behind their
// handle-table ids, and the run that swallows a failure (BLIT, TRANSFORM, PRINT never raise).
#pragma once

#include <toolbox/components.h>
#include <toolbox/gworld.h>
#include <toolbox/matrices.h>
#include <toolbox/owned.h>
#include <toolbox/regions.h>

#include <memory>

#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/value.h"

namespace filmix::images {

// The element is the native's argument 1 and the variant its receiver; both are read from
// the call slots each time, since a send may move them.

// The stage's QuickTime offscreen: the element's RUNTIME answers GETQTOFFSCREEN with it.
GWorldPtr StageOffscreen(qel::Machine* machine);
// The region of the element's CLIPREGION; raises 12 when it has none (DATA not a HANDLE).
RgnHandle ElementClip(qel::Machine* machine);
// The element's GETMODE (its low 16 bits), -1 replaced by the variant's DEFAULTMODE.
SInt16 ElementMode(qel::Machine* machine);
// The element's colour (RED, GREEN, BLUE shifted into 16-bit components).
RGBColor ElementColour(qel::Machine* machine);
// The colour mode draws with: the element's for the modes that take one (blend, transparent,
// the alpha blends: GraphicsModeTakesColour), else black without reading the element.
RGBColor ModeColour(qel::Machine* machine, SInt16 mode);

// The importer instance in the variant's DATA (a HANDLE of kind kComponentInstanceKind).
ComponentInstance VariantImporter(qel::Machine* machine);
// The bitmap in the variant's DATA (a POINTER of kind kGraphicsWorldKind); a null POINTER
// raises 12.
GWorldPtr VariantBitmap(qel::Machine* machine);
// The matrix behind a POINTER of kind kMatrixKind.
const MatrixRecord& MatrixOf(qel::Machine* machine, qel::Value pointer);

// Runs work; a raise inside ends it, is dropped and leaves the machine's error code 0.
template <typename Work> void Swallowing(qel::Machine* machine, Work&& work) {
    qel::fqProtect(machine, std::forward<Work>(work), [&](int32_t) { machine->error = 0; });
}

// A region for one call; raises 12 when none can be made.
OwnedRegion TemporaryRegion(qel::Machine* machine);

} // namespace filmix::images
