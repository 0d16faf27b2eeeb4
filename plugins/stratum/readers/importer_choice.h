// Finding a graphics importer that accepts a picture, trying a remembered component first.
#pragma once

#include <toolbox/graphics_importers.h>

namespace stratum {

// A pointer data reference ('ptr ') to length bytes at data; null when no handle can be had.
Handle NewPointerDataReference(const void* data, Size length);

// An open importer that accepts the data reference: remembered's component first, then
// every 'grip' component in the registry's order; the one that accepts becomes remembered.
// Null when none accepts.
GraphicsImportComponent OpenAcceptingImporter(Handle dataReference, Component& remembered);

} // namespace stratum
