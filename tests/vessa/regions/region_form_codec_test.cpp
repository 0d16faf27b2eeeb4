// The integer-form codec as a plain function, on vectors of exactly the form's size (so
// AddressSanitizer sees any read past a form): what it refuses, the order it reports, and
// swapping the halves back.

#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "regions/region_form.h"

namespace {

using namespace vessa::regions;

TEST(RegionFormCodec, RefusesFormsItCannotRead) {
    struct Case {
        std::string name;
        std::vector<int32_t> form;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one element, S 10", {int32_t(0xFFFF000A)}},
        {"S needs one byte more", {int32_t(0xFFFF000C), 0x0014000A, 0x0046006E}},
        {"swapped, S needs one byte more", {0x000CFFFF, 0x000A0014, 0x006E0046}},
        {"S 0x7FFF in two elements", {int32_t(0xFFFF7FFF), 0}},
        {"no marker", {0x1234000A, 0, 0}},
        {"row cut off by the form's end", {int32_t(0xFFFF000E), 0, 0x000A000A, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRgn region, untouched;
        SetRectRgn(region, 1, 2, 3, 4);
        CopyRgn(region, untouched);
        FormOrder order = FormOrder::Swapped;
        EXPECT_EQ(DecodeRegionForm(c.form, region, order), rgnDataErr);
        EXPECT_EQ(order, FormOrder::Swapped) << "order untouched";
        EXPECT_TRUE(EqualRgn(region, untouched));
    }
}

TEST(RegionFormCodec, ReadsBothOrdersAndWritesThePlainOne) {
    const std::vector<int32_t> plain{-65526, 1310730, 4587630}, swapped{720895, 655380, 7209030};
    const Rect rectangle{20, 10, 70, 110}; // top, left, bottom, right
    for (const auto& [form, expected] :
         {std::pair{plain, FormOrder::Plain}, std::pair{swapped, FormOrder::Swapped}}) {
        ScopedRgn region;
        FormOrder order = FormOrder::Plain;
        ASSERT_EQ(DecodeRegionForm(form, region, order), noErr);
        EXPECT_EQ(order, expected);
        std::vector<Rect> rects = GetRegionRects(region);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(EqualRect(&rects[0], &rectangle));
        std::vector<int32_t> written;
        ASSERT_EQ(EncodeRegionForm(region, written), noErr);
        EXPECT_EQ(written, plain);
    }
    std::vector<int32_t> turned = swapped;
    SwapFormHalves(turned);
    EXPECT_EQ(turned, plain);
    // Elements past the one S needs are not read, whatever they hold.
    std::vector<int32_t> longer{-65526, 1310730, 4587630, 0x12345678};
    ScopedRgn region;
    FormOrder order = FormOrder::Swapped;
    EXPECT_EQ(DecodeRegionForm(longer, region, order), noErr);
    EXPECT_EQ(order, FormOrder::Plain);
}

} // namespace
