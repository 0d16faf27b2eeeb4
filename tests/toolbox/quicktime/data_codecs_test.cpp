// Data decompressors: the 'zlib' one is found by type and subtype (and as the default of
// its type), no other subtype opens, and DataCodecDecompress fills exactly the size it is
// given or fails without writing past it.
#include <toolbox/data_codecs.h>
#include <toolbox/image_compression.h>

#include "quicktime/component_registry.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

// A zlib stream of bytes.
std::vector<unsigned char> Deflated(const std::string& bytes) {
    // compressBound gives the most room compress can need for this length, so the call cannot run
    // out of space. compress then replaces size with the length really written, and the vector is
    // cut down to it.
    uLongf size = compressBound(bytes.size());
    std::vector<unsigned char> stream(size);
    EXPECT_EQ(compress(stream.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    stream.resize(size);
    return stream;
}

TEST(DataCodecs, OnlyTheZlibSubtypeOpens) {
    struct Case {
        OSType type, subtype;
        bool opens;
    };
    const Case cases[] = {
        {DataDecompressorComponentType, kZlibDataCodecSubType, true},
        {DataDecompressorComponentType, 0, true}, // the default of the type
        {DataDecompressorComponentType, MakeFourCharCode("lzo "), false},
        {DataDecompressorComponentType, MakeFourCharCode("bzip"), false},
        {MakeFourCharCode("dcom"), kZlibDataCodecSubType, false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so that the null expected for a refused subtype proves the
        // call cleared it.
        ComponentInstance instance = reinterpret_cast<ComponentInstance>(1);
        const OSErr status = OpenADefaultComponent(c.type, c.subtype, &instance);
        if (c.opens) {
            ASSERT_EQ(status, noErr) << c.subtype;
            ASSERT_NE(instance, nullptr);
            ComponentDescription description;
            // Asks which component the instance belongs to. For the case with subtype 0 this is
            // what shows that the default is the zlib one.
            ASSERT_EQ(GetComponentInfo(toolbox::quicktime::ComponentOf(instance), &description), noErr);
            EXPECT_EQ(description.componentSubType, kZlibDataCodecSubType);
            EXPECT_EQ(CloseComponent(instance), noErr);
        } else {
            EXPECT_EQ(status, couldntGetRequiredComponent) << c.subtype;
            EXPECT_EQ(instance, nullptr);
        }
    }
    // With nowhere to put the instance, the call is refused even though the type has a default.
    EXPECT_EQ(OpenADefaultComponent(DataDecompressorComponentType, 0, nullptr), paramErr);
}

// The target has guard bytes after the size given: they must never change.
TEST(DataCodecs, DecompressFillsExactlyTheSizeGiven) {
    const std::string text = "wired actions, wired actions, wired actions: 0123456789";
    const std::vector<unsigned char> stream = Deflated(text);
    std::vector<unsigned char> damaged = stream;
    // XOR with a non-zero value always changes the byte. The stream's header and its closing
    // checksum stay as they were, so the damage can only show up during inflation or when the
    // checksum is compared.
    damaged[damaged.size() / 2] ^= 0x5A;
    // A zlib stream ends in a four-byte Adler-32 checksum, so dropping six bytes also removes the
    // end of the compressed data.
    const std::vector<unsigned char> cut(stream.begin(), stream.end() - 6);
    struct Case {
        const char* name;
        const std::vector<unsigned char>* data;
        UInt32 size;
        ComponentResult expected;
    };
    // The size has to be the exact inflated length: one byte less and one byte more both fail, so
    // a caller must know the length beforehand. Size 0 is an error too, not an empty success.
    const Case cases[] = {
        {"exact", &stream, UInt32(text.size()), noErr},
        {"inflates to more", &stream, UInt32(text.size() - 1), codecBadDataErr},
        {"inflates to less", &stream, UInt32(text.size() + 1), codecBadDataErr},
        {"nothing asked", &stream, 0, codecBadDataErr},
        {"damaged", &damaged, UInt32(text.size()), codecBadDataErr},
        {"cut short", &cut, UInt32(text.size()), codecBadDataErr},
    };
    ComponentInstance instance = nullptr;
    ASSERT_EQ(OpenADefaultComponent(DataDecompressorComponentType, kZlibDataCodecSubType, &instance), noErr);
    constexpr unsigned char kGuard = 0xEE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With size 0 the whole target is guard, so not even the first byte may be written.
        std::vector<unsigned char> target(c.size + 16, kGuard);
        EXPECT_EQ(
            DataCodecDecompress(instance, c.data->data(), UInt32(c.data->size()), target.data(), c.size),
            c.expected);
        // Checked for the failing cases as well, since an error code does not excuse a write past
        // the end.
        for (std::size_t index = c.size; index < target.size(); ++index) {
            ASSERT_EQ(target[index], kGuard) << "written past the size at " << index;
        }
        // What a failed call leaves inside the size is not checked, and callers should not use it.
        if (c.expected == noErr) {
            EXPECT_EQ(std::string(target.begin(), target.begin() + c.size), text);
        }
    }
    EXPECT_EQ(CloseComponent(instance), noErr);
}

// Instances that are not open data decompressors are refused.
TEST(DataCodecs, OtherInstancesAreRefused) {
    const std::vector<unsigned char> stream = Deflated("x");
    unsigned char target = 0;
    ComponentInstance instance = nullptr;
    ASSERT_EQ(OpenADefaultComponent(DataDecompressorComponentType, 0, &instance), noErr);
    ASSERT_EQ(CloseComponent(instance), noErr);
    // The instance was closed just above; it must be recognised as stale and answered with an
    // error.
    EXPECT_EQ(DataCodecDecompress(instance, stream.data(), UInt32(stream.size()), &target, 1),
              badComponentInstance);

    ComponentInstance importer = nullptr;
    // This one is open and valid but of another component type, so the error is about the call it
    // does not support, not about the instance.
    ASSERT_EQ(OpenADefaultComponent(MovieImportType, MakeFourCharCode("WAVE"), &importer), noErr);
    EXPECT_EQ(DataCodecDecompress(importer, stream.data(), UInt32(stream.size()), &target, 1),
              badComponentSelector);
    EXPECT_EQ(CloseComponent(importer), noErr);
}

} // namespace
