// Sample descriptions between their stored form (big-endian, as in a movie file) and the
// model's: sound descriptions keep their fixed fields (SoundDescription, and
// SoundDescriptionV1's packet layout for version 1) in the machine's byte order, as the
// structs in movies.h lay them out; every other description (image descriptions among
// them, which image_compression.h reads big-endian) and every extension atom stays as
// stored.
#pragma once

#include <toolbox/movies.h>

#include <vector>

namespace toolbox::quicktime {

// Converts a stored description of a media type to the model's form, in place.
void StoredToModelDescription(OSType mediaType, std::vector<unsigned char>& description);
// Converts a model description back to its stored form, in place.
void ModelToStoredDescription(OSType mediaType, std::vector<unsigned char>& description);
// The data reference index (from 1) of a model description; 0 when it is too short.
SInt16 DataReferenceIndexOf(OSType mediaType, const std::vector<unsigned char>& description);

} // namespace toolbox::quicktime
