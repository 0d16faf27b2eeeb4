// Component Manager internals: what an open instance does.
#pragma once

#include "quicktime/sound_importers.h"

#include <toolbox/components.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/owned.h>
#include <toolbox/regions.h>

#include <memory>
#include <string_view>
#include <vector>

namespace toolbox::quicktime {

// The state of an open graphics importer instance (graphics_importers.h).
struct GraphicsImporterState {
    std::shared_ptr<const ImageReader> reader;
    std::vector<unsigned char> data; // the importer's own copy of the image data
    bool hasData = false;
    UInt32 imageIndex = 1;  // the image the calls work on, from 1
    GrafPtr port = nullptr; // null: the current port when drawing
    MatrixRecord matrix{{{fixed1, 0, 0}, {0, fixed1, 0}, {0, 0, fract1}}};
    OwnedRegion clip;
    SInt16 mode = ditherCopy;
    RGBColor operationColour{0, 0, 0};
};

// The movie importer of an open instance; null with badComponentInstance for an instance
// that is not open, or badComponentSelector for one that imports nothing.
MovieImporter ImporterOf(ComponentInstance instance, OSErr& result);
// The component of an open instance; null for anything else.
Component ComponentOf(ComponentInstance instance);
// The 'url ' data handler's registered component.
Component URLDataHandlerComponent();
// What the 'url ' data handler does (url_data_handler.cpp): the selectors it answers,
// and the end of an instance's transfers and state when it is closed.
bool URLDataHandlerCanDo(SInt16 selector);
void ForgetURLDataHandler(ComponentInstance instance);
// The graphics importer state of an open instance; null with badComponentInstance or,
// for an instance of another kind, badComponentSelector.
GraphicsImporterState* GraphicsImporterOf(ComponentInstance instance, OSErr& result);
// A new container with the MIME type list of an open instance of a component of type
// componentType; badComponentInstance, or badComponentSelector for another type.
OSErr MIMETypeListOf(ComponentInstance instance, OSType componentType, QTAtomContainer* list);
// The first registered component, in search order, that reads bytes: a movie importer
// whose import (or validates) accepts them, or, when graphicsImporters, a graphics
// importer that recognises them; null when none does.
Component ImporterReading(std::span<const unsigned char> bytes, bool graphicsImporters);
// The graphics importer for a file's bytes: the first, in search order, whose extension
// lists name extension (lower case, no dot) and that recognises the bytes, else the first
// that recognises them; null when none does.
Component GraphicsImporterFor(std::span<const unsigned char> bytes, std::string_view extension);

} // namespace toolbox::quicktime
