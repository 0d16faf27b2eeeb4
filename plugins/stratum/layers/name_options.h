// Option tokens that authors write into a layer's name, after its last "[":
// "Button [RO, PNG8C]" is the layer "Button", a button in its rollover state, kept as an
// 8-bit colour PNG. Two-letter codes and their long names set flag bits and the region
// choice; "PNG.." and "JPG.." choose the picture format.
#pragma once

#include "layers/layer_collection.h"

namespace stratum {

// Reads the option part of a length-prefixed name (normally the record's own name), cuts
// the name before it and applies its tokens to the record in order.
void ImageLayer_ParseName(const unsigned char* name, LayerRecord& record);
// Applies one token of length bytes; unknown tokens do nothing.
void ImageLayer_ResolveToken(const unsigned char* token, SInt32 length, LayerRecord& record);
// 1 when the first n bytes are equal with ASCII letters compared without case (every other
// byte exactly); n <= 0 gives 1.
int OS_StringEqual(const unsigned char* a, const unsigned char* b, SInt32 n);

// The value with its bytes reversed (16-bit: sign-extended). Kept for callers that swap
// stored numbers by hand; the readers use the toolbox's big-endian helpers.
SInt32 OS_Int16PCTranslate(SInt32 value);
SInt32 OS_Int32PCTranslate(SInt32 value);

} // namespace stratum
