// Data decompressors: components of type 'ddec' that turn a compressed block of bytes back
// into the bytes it was made from. Movies use them for compressed samples whose sample
// description names the decompressor's subtype.
//
// One is registered (components.h): subtype 'zlib', a zlib stream (RFC 1950: the two-byte
// header, deflate data, the Adler-32 check). No other subtype opens; OpenADefaultComponent
// with subtype 0 opens the zlib one, as the first of its type.
#pragma once

#include <toolbox/components.h>
#include <toolbox/types.h>

inline constexpr OSType DataDecompressorComponentType = MakeFourCharCode("ddec");
inline constexpr OSType kZlibDataCodecSubType = MakeFourCharCode("zlib");

// Inflates srcSize bytes at srcData into dstData, which must come out exactly
// dstBufferSize bytes long: nothing is written beyond dstBufferSize, and data that
// inflates to fewer or more bytes, or is damaged, answers codecBadDataErr (what was
// written before is left as it is). badComponentInstance for an instance that is not
// open, badComponentSelector for one that is no data decompressor, paramErr for a null
// buffer with a size above 0.
TOOLBOX_API ComponentResult DataCodecDecompress(ComponentInstance decompressor, const void* srcData,
                                                UInt32 srcSize, void* dstData, UInt32 dstBufferSize);
