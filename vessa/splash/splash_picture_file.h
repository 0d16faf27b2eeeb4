// The custom splash file: a picture the player shows instead of its own at start-up,
// from a file beside the application. Outside input: every size is checked.
//
//   offset 0     512 bytes   a header, ignored
//   offset 512   the rest    a picture record (toolbox/pictures.h): its 16-bit size,
//                            its frame (0, 0, height, width), then a PNG stream
//
// The record is taken only when it checks out: its size field is the record's length
// (low 16 bits), its frame starts at (0, 0) and is the size of the PNG's image, and the
// image decodes. Anything else means no custom picture, never a drawing of bad data.
#pragma once

#include <toolbox/pictures.h>

#include <cstddef>
#include <span>
#include <string>

namespace vessa::splash {

// Bytes of the header before the record.
inline constexpr std::size_t kPictureFileHeader = 512;
// Largest file read; a bigger one is no splash picture.
inline constexpr std::size_t kPictureFileLimit = 64 * 1024 * 1024;

// The picture of a custom splash file's bytes (owned by the caller), or null.
PicHandle SplashPictureFromBytes(std::span<const unsigned char> bytes);

} // namespace vessa::splash
