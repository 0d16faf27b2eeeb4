// The plug-in's routines that need no machine: the effect description's bytes and raw pixel
// transfers between ports.
#include "service/image_routines.h"

#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../toolbox/quicktime/numbered_world.h"

namespace {

using World = image_test::NumberedWorld;

// An effect description: a container whose root holds 'what' (ID 1) and a parameter atom.
std::vector<unsigned char> EffectDescription(const std::string& type, QTAtomID whatID = 1) {
    QTAtomContainer container = nullptr;
    QTNewAtomContainer(&container);
    // Index 0 appends a child at the end of its parent, so the type atom ends up behind 'para' and
    // has to be found by type and ID, not by being first.
    QTInsertChild(container, kParentAtomIsContainer, MakeFourCharCode("para"), 1, 0, 2, "xy", nullptr);
    QTInsertChild(container, kParentAtomIsContainer, filmix::kEffectTypeAtom, whatID, 0, SInt32(type.size()),
                  type.data(), nullptr);
    // The container is a handle, so its whole content is one relocatable block of GetHandleSize
    // bytes. The bytes must be copied out before the container is disposed of, because first
    // points into that block.
    auto* first = reinterpret_cast<unsigned char*>(*container);
    std::vector<unsigned char> bytes(first, first + GetHandleSize(container));
    QTDisposeAtomContainer(container);
    return bytes;
}

// Compares the whole description byte for byte with a hand-built one, then checks that each
// unusable input gives paramErr and leaves the caller's handle null.
TEST(EffectDescriptions, HoldTheEffectTypeTheRectangleAndTheWorldsDepth) {
    World world(40, 30);
    // Rect lists top, left, bottom, right, so the width is 40 - 10 and the height is 25 - 5.
    const Rect rect{5, 10, 25, 40}; // 30 wide, 20 high
    const std::vector<unsigned char> effect = EffectDescription("dslv");
    ImageDescriptionHandle description = nullptr;
    ASSERT_EQ(filmix::MakeEffectDescription(effect, world.world, &rect, &description), noErr);
    ASSERT_EQ(GetHandleSize(description), 86);
    // Starting from zeros means that a stray nonzero byte in a field not listed below fails the
    // comparison too.
    std::vector<unsigned char> expected(86, 0);
    auto put32 = [&](std::size_t at, UInt32 value) { WriteBigEndian32(expected.data() + at, value); };
    auto put16 = [&](std::size_t at, UInt16 value) { WriteBigEndian16(expected.data() + at, value); };
    // The offsets are those of QuickTime's ImageDescription: its own size, the type taken from the
    // 'what' atom, then the rectangle's width at 32 and height at 34. Both resolutions are 16.16
    // fixed-point numbers, 0x00480000 being 72.0. The depth at 82 comes from the world and not
    // from the effect.
    put32(0, 86);
    put32(4, MakeFourCharCode("dslv"));
    put16(32, 30);
    put16(34, 20);
    put32(36, 0x00480000);
    put32(40, 0x00480000);
    put16(48, 1);
    put16(82, 32);
    put16(84, 0xFFFF);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*description);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 86), expected);
    DisposeHandle(description);

    // Missing pieces, a 'what' of another ID, a type shorter than 4 bytes, no container.
    struct Case {
        std::string name;
        std::vector<unsigned char> effect;
        bool world, rect, out;
    };
    // Each case spoils one input and keeps the others usable, so a paramErr can be traced to that
    // input alone.
    const Case cases[] = {
        {"no world", effect, false, true, true},
        {"no rectangle", effect, true, false, true},
        {"no out pointer", effect, true, true, false},
        {"'what' of ID 2", EffectDescription("dslv", 2), true, true, true},
        {"short type", EffectDescription("ab"), true, true, true},
        {"not a container", std::vector<unsigned char>(40, 7), true, true, true},
    };
    for (const Case& c : cases) {
        ImageDescriptionHandle none = nullptr;
        EXPECT_EQ(filmix::MakeEffectDescription(c.effect, c.world ? world.world : nullptr,
                                                c.rect ? &rect : nullptr, c.out ? &none : nullptr),
                  paramErr)
            << c.name;
        EXPECT_EQ(none, nullptr) << c.name;
    }
}

// Which destination pixels a transfer writes, and with which source pixel.
TEST(TransferPixels, CopiesWhatLiesInBothPortsOfEqualDepth) {
    struct Case {
        std::string name;
        Rect from, to;
        int sourceBits, destinationBits;
        int shiftH, shiftV; // destination = source + shift, where written
        Rect written;       // destination pixels written (none: empty)
    };
    // Rects are top, left, bottom, right. In "source partly outside" the source starts at row -2,
    // column -3, so its first existing pixel (0, 0) lands at column 3, row 2 of the destination,
    // and written starts there. In "destination partly outside" only rows 17 to 19 and columns 18
    // and 19 exist in the 20 by 20 world.
    const Case cases[] = {
        {"inside both", Rect{2, 3, 6, 8}, Rect{10, 11, 14, 16}, 32, 32, 8, 8, Rect{10, 11, 14, 16}},
        {"source partly outside", Rect{-2, -3, 4, 5}, Rect{0, 0, 6, 8}, 32, 32, 3, 2, Rect{2, 3, 6, 8}},
        {"destination partly outside", Rect{0, 0, 6, 8}, Rect{17, 18, 23, 26}, 32, 32, 18, 17,
         Rect{17, 18, 20, 20}},
        {"sizes differ", Rect{0, 0, 4, 4}, Rect{0, 0, 4, 5}, 32, 32, 0, 0, Rect{}},
        {"depths differ", Rect{0, 0, 4, 4}, Rect{5, 5, 9, 9}, 8, 32, 5, 5, Rect{}},
        {"8-bit pixels", Rect{0, 0, 2, 8}, Rect{5, 5, 7, 13}, 8, 8, 5, 5, Rect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World source(12, 10), destination(20, 20);
        // Only the recorded depth changes. The buffers keep their 32-bit words, which is why the
        // 8-bit case has to be compared as bytes further down.
        source.world->pixMap.pixelSize = SInt16(c.sourceBits);
        destination.world->pixMap.pixelSize = SInt16(c.destinationBits);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                destination.pixel(x, y) = 0xDEADBEEF;
        filmix::TransferPixels(source.world, destination.world, &c.from, &c.to);
        if (c.name == "8-bit pixels") {
            // 8 pixels of a byte each: two words of the destination's row take two of the source.
            for (int row = 0; row < 2; ++row) {
                // Column 5 at one byte a pixel is 5 bytes into the row, so the pointer moves on by
                // 5 after the cast to bytes, not by 5 words.
                const auto* from = reinterpret_cast<const unsigned char*>(&source.pixel(0, row));
                const auto* to = reinterpret_cast<const unsigned char*>(&destination.pixel(0, 5 + row)) + 5;
                EXPECT_EQ(std::vector<unsigned char>(to, to + 8), std::vector<unsigned char>(from, from + 8));
            }
            continue;
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // An empty written rectangle satisfies this for no pixel, so the cases that must
                // refuse the transfer expect the filler everywhere.
                const bool written =
                    x >= c.written.left && x < c.written.right && y >= c.written.top && y < c.written.bottom;
                // A source pixel holds its row times 1000 plus its column, so a value tells where
                // it was copied from. For "inside both", destination column 11, row 10 must hold
                // (10 - 8) * 1000 + (11 - 8) = 2003.
                const std::uint32_t expected =
                    written ? std::uint32_t((y - c.shiftV) * 1000 + (x - c.shiftH)) : 0xDEADBEEF;
                ASSERT_EQ(destination.pixel(x, y), expected) << x << "," << y;
            }
        source.world->pixMap.pixelSize = 32;
        destination.world->pixMap.pixelSize = 32;
    }
}

} // namespace
