// Photoshop documents held whole in memory, read into a LayerCollection.
//
// The layer records (geometry, names with their options, visibility, layer sets) come from
// our own walk over the file's layer information; the pixels come from the toolbox's
// graphics importer for Photoshop files, whose image n + 1 is the n-th layer record's
// picture. Every layer is rendered once into an offscreen of its own and, when wanted,
// gets a hit region from its alpha (or, with no alpha, from its non-white pixels).
#pragma once

#include "layers/layer_collection.h"

#include <string_view>

namespace stratum {

// Whether a layer gets a region unless its name says otherwise (1 at start), and the alpha
// a pixel must exceed to be inside a region (1 at start). The element natives set both
// from the options object before every read.
extern SInt16 gImageLayer_AlwaysCreateRegion;
extern UInt8 gImageLayer_AlphaValue;

// The whole file at data; compress nonzero also keeps each picture compressed as PNG or
// JPEG (for writing chunk files); removeInvisible nonzero drops hidden layers. Null when
// the file is refused or any step fails; nothing of the read survives then.
LayerCollection* ImageLayer_ReadPSDFile(const void* data, SInt32 length, int compress, int removeInvisible);
// Inheritance from sets, set bounds and the extents; 0.
int ImageLayer_AnalyzeLayers(LayerCollection* collection);
// Renders pictures and regions; 0 or an error code (reported).
OSErr ImageLayer_DrawPSDFile(LayerCollection* collection, const void* data, SInt32 length, int compress);
// Builds each set's region, button region and toggle region; 0, 11111 when a region cannot
// be made, or kRegionTooBig (reported) when a union outgrows the stored form.
OSErr ImageLayer_OptimizeLayers(LayerCollection* collection);
// Called once before each layer is drawn; does nothing.
void ImageLayer_ProcessUserEvents();

// Reading errors that are not the toolbox's: no handle or region could be made.
inline constexpr OSErr kLayerReadFailed = 11111;

// The error report: codes -147 and -148 show the region-size message through the
// installed reporter; every other code shows nothing.
void OS_DisplayErrorCodeMessage(OSErr code);
// What shows a message: the element natives install one that alerts on the recorded
// machine; tests install their own. Null: messages are dropped.
using ErrorMessageReporter = void (*)(std::string_view text);
void ImageLayer_SetErrorMessageReporter(ErrorMessageReporter reporter);

} // namespace stratum
