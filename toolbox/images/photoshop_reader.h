// Photoshop documents as graphics importer images: image 1 is the merged picture, image
// k + 1 the pixels of the k-th layer record at the layer's own size.
//
// Only what layered pictures need is read: version 1 files of depth 8 in RGB or greyscale
// mode whose channels are raw (compression 0) or PackBits (1). A layer's alpha comes from
// its transparency channel (-1; none: opaque); the merged picture's from the first extra
// channel when the layer count is negative, as Photoshop marks it. Every length, count,
// run and offset is checked against the data, images above the importers' pixel limit are
// refused with codecSizeErr, and anything else wrong is codecBadDataErr.
#pragma once

#include <toolbox/graphics_importers.h>

#include <memory>

namespace toolbox::images {

// The reader of the Photoshop importer ('8BPS').
std::shared_ptr<const quicktime::ImageReader> PhotoshopImageReader();

} // namespace toolbox::images
