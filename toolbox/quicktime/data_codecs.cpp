// The 'zlib' data decompressor (data_codecs.h) over zlib's inflate.
#include <toolbox/data_codecs.h>
#include <toolbox/image_compression.h>

#include "quicktime/component_registry.h"

#include <zlib.h>

namespace {

// Inflates source into target; true only when the stream ends exactly at target's end.
// The stream is fed in pieces of at most uInt's range, so sizes above 4 GiB - 1 cannot
// arise here (both are UInt32) and none is cut.
bool InflateExactly(const unsigned char* source, UInt32 sourceSize, unsigned char* target,
                    UInt32 targetSize) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<unsigned char*>(source);
    stream.avail_in = sourceSize;
    stream.next_out = target;
    stream.avail_out = targetSize;
    int status = inflate(&stream, Z_FINISH);
    bool exact = status == Z_STREAM_END && stream.avail_out == 0;
    if (status == Z_BUF_ERROR && stream.avail_out == 0) {
        // The target is full but the stream goes on: one more byte tells whether it
        // would have inflated to more (it is written to a scratch byte, never to target).
        unsigned char extra = 0;
        stream.next_out = &extra;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        exact = status == Z_STREAM_END && stream.avail_out == 1;
    }
    inflateEnd(&stream);
    return exact;
}

} // namespace

ComponentResult DataCodecDecompress(ComponentInstance decompressor, const void* srcData, UInt32 srcSize,
                                    void* dstData, UInt32 dstBufferSize) {
    Component component = toolbox::quicktime::ComponentOf(decompressor);
    if (component == nullptr) return badComponentInstance;
    ComponentDescription description;
    if (GetComponentInfo(component, &description) != noErr ||
        description.componentType != DataDecompressorComponentType ||
        description.componentSubType != kZlibDataCodecSubType)
        return badComponentSelector;
    if ((srcData == nullptr && srcSize > 0) || (dstData == nullptr && dstBufferSize > 0)) return paramErr;
    static const unsigned char kNothing = 0;
    const auto* source = srcData != nullptr ? static_cast<const unsigned char*>(srcData) : &kNothing;
    auto* target = static_cast<unsigned char*>(dstData);
    unsigned char scratch = 0;
    if (target == nullptr) target = &scratch; // a 0-byte target: nothing may be written
    return InflateExactly(source, srcSize, target, dstBufferSize) ? ComponentResult{noErr}
                                                                  : ComponentResult{codecBadDataErr};
}
