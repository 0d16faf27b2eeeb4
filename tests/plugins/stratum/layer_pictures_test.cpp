// The layer offscreen both readers draw into: made only for sizes a picture may have,
// white, current, and gone again when it cannot be had.
#include "layer_fixtures.h"

#include "layers/layer_pictures.h"

#include <toolbox/gworld.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using layer_test::PixelsOf;

TEST(LayerOffscreen, MadeWhiteAndCurrentOnlyForAllowedSizes) {
    struct Case {
        const char* what;
        SInt32 width, height;
        OSType format;
        OSErr status;
    } cases[] = {
        {"argb", 3, 2, k32ARGBPixelFormat, noErr},
        {"the main device's depth", 2, 3, 0, noErr},
        {"width 0", 0, 2, k32ARGBPixelFormat, memFullErr},
        {"negative height", 2, -1, k32ARGBPixelFormat, memFullErr},
        {"side beyond the limit", kMaximumImageSide + 1, 1, k32ARGBPixelFormat, memFullErr},
        {"pixels beyond the limit", kMaximumImageSide, kMaximumImageSide, 0, memFullErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedGWorld saved;
        CGrafPtr before = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&before, &device);
        GWorldPtr made = reinterpret_cast<GWorldPtr>(1);
        ASSERT_EQ(stratum::NewErasedLayerOffscreen(c.width, c.height, c.format, made), c.status);
        CGrafPtr current = nullptr;
        GetGWorld(&current, &device);
        if (c.status != noErr) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(current, before);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(current, made);
        Rect bounds;
        GetPortBounds(made, &bounds);
        EXPECT_EQ(bounds.right - bounds.left, c.width);
        EXPECT_EQ(bounds.bottom - bounds.top, c.height);
        EXPECT_EQ(PixelsOf(made), std::vector<std::uint32_t>(std::size_t(c.width * c.height), 0xFFFFFFFF));
        UnlockPixels(GetGWorldPixMap(made));
        SetGWorld(before, nullptr);
        DisposeGWorld(made);
    }
}

} // namespace
