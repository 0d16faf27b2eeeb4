// cElement's PRINT through real sends: the fit of the element's pixels into the page's box
// (no enlargement, scaled down keeping proportions, centred), the source cut to the stage's
// offscreen, and PRINTSETUP and PRINTCLEANUP around it on every exit.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <string>

#include "host_stub.h"
#include "native_test.h"

namespace {

using qel::Value;

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;
constexpr SInt16 kPageSize = 500;

class ElementPrint : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        // The stage's offscreen: 300 × 200, red.
        {
            harness::CurrentWorld making(1, 1);
            const Rect bounds{0, 0, 200, 300};
            ASSERT_EQ(NewGWorld(&offscreen, 32, &bounds, nullptr, nullptr, 0), noErr);
            SetGWorld(offscreen, nullptr);
            const RGBColor red{0xFF00, 0, 0};
            RGBForeColor(&red);
            PaintRect(&bounds);
        }
        ASSERT_EQ(run([&] { offscreenId = fqRegisterHandle(machine, vessa::kGraphicsWorldKind, offscreen); }),
                  0);
        roots[0] = create(Q_CTESTSTAGE);
        setField(roots[0], Q_OFFSCREEN, qel::makeValue(qel::kTagPointer, offscreenId));
        roots[1] = create(Q_CELEMENT);
        setField(roots[1], Q_RUNTIME, roots[0]);
    }
    void TearDown() override {
        run([&] { fqReleaseHandle(machine, offscreenId, vessa::kGraphicsWorldKind); });
        DisposeGWorld(offscreen);
        NativeTest::TearDown();
    }
    void place(int32_t x, int32_t y, int32_t width, int32_t height) {
        setField(roots[1], Q_X, integer(x));
        setField(roots[1], Q_Y, integer(y));
        setField(roots[1], Q_WIDTH, integer(width));
        setField(roots[1], Q_HEIGHT, integer(height));
    }
    // The element printed into the box of the page (the current world); the code raised.
    int32_t print(const Rect& box) {
        setField(roots[0], Q_LOG, gqVoid);
        return raised(Q_PRINT, roots[1],
                      {integer(1), integer(box.left), integer(box.top), integer(box.right - box.left),
                       integer(box.bottom - box.top), gqVoid});
    }
    std::string log() {
        Value text = field(roots[0], Q_LOG);
        return text.tag == qel::kTagNone ? "" : textOf(text);
    }
    // The smallest rectangle holding the page's red pixels (empty when there are none);
    // false when a pixel inside it is not red.
    static bool redArea(GWorldPtr page, Rect& area) {
        area = Rect{kPageSize, kPageSize, 0, 0};
        for (int v = 0; v < kPageSize; ++v)
            for (int h = 0; h < kPageSize; ++h)
                if (GetPortPixel(page, SInt16(h), SInt16(v)) == kRed) {
                    area.left = std::min<SInt16>(area.left, SInt16(h));
                    area.top = std::min<SInt16>(area.top, SInt16(v));
                    area.right = std::max<SInt16>(area.right, SInt16(h + 1));
                    area.bottom = std::max<SInt16>(area.bottom, SInt16(v + 1));
                }
        if (area.left >= area.right) {
            area = Rect{};
            return true;
        }
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h)
                if (GetPortPixel(page, SInt16(h), SInt16(v)) != kRed) return false;
        return true;
    }

    GWorldPtr offscreen = nullptr;
    uint32_t offscreenId = 0;
};

} // namespace

TEST_F(ElementPrint, FitsTheElementIntoTheBox) {
    struct Case {
        const char* name;
        Rect element; // on the stage
        Rect box;
        Rect drawn; // top, left, bottom, right on the page
    };
    const Case cases[] = {
        // 200 × 100 into 100 × 100: 100 × 50, 25 above and below.
        {"wide into a smaller square", {0, 0, 100, 200}, {10, 10, 110, 110}, {35, 10, 85, 110}},
        // Into 400 × 400: natural size, centred.
        {"wide into a larger square", {0, 0, 100, 200}, {0, 0, 400, 400}, {150, 100, 250, 300}},
        // 50 × 200 into 100 × 100: 25 × 100.
        {"tall into a smaller square", {0, 0, 200, 50}, {10, 10, 110, 110}, {10, 47, 110, 72}},
        // 300 × 50 into 100 × 100 at (20, 30): 100 × 16, 42 above.
        {"flat into a square", {0, 0, 50, 300}, {30, 20, 130, 120}, {72, 20, 88, 120}},
        // Only 100 × 100 of the element lies on the stage: that part is printed.
        {"cut by the stage", {100, 200, 300, 400}, {0, 0, 400, 400}, {150, 150, 250, 250}},
        // The ruling case: an empty source into a negative box draws nothing.
        {"empty source, negative box", {0, 0, 0, 10}, {0, 0, -1, 5}, {0, 0, 0, 0}},
        {"element off the stage", {300, 400, 350, 450}, {0, 0, 100, 100}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.element.left, c.element.top, c.element.right - c.element.left,
              c.element.bottom - c.element.top);
        harness::CurrentWorld page(kPageSize, kPageSize);
        EXPECT_EQ(print(c.box), 0);
        Rect drawn;
        EXPECT_TRUE(redArea(page.get(), drawn));
        EXPECT_EQ((std::vector<int>{drawn.top, drawn.left, drawn.bottom, drawn.right}),
                  (std::vector<int>{c.drawn.top, c.drawn.left, c.drawn.bottom, c.drawn.right}));
        EXPECT_EQ(log(), "PRINTSETUP;GETOFFSCREEN;PRINTCLEANUP;");
        EXPECT_EQ(CurrentPort(), page.get());
    }
}

// The stage leaves its print state however the copy ends.
TEST_F(ElementPrint, CleansUpWhenTheOffscreenIsMissing) {
    struct Case {
        const char* name;
        Value offscreenValue;
        int32_t code;
    };
    const Case cases[] = {
        {"null offscreen", qel::makeValue(qel::kTagPointer, 0), qel::kOutOfMemory},
        {"no offscreen", gqVoid, qel::kRuntimeFailure},
        {"stale offscreen", qel::makeValue(qel::kTagPointer, 0x12345), qel::kRuntimeFailure},
    };
    place(0, 0, 200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setField(roots[0], Q_OFFSCREEN, c.offscreenValue);
        harness::CurrentWorld page(kPageSize, kPageSize);
        EXPECT_EQ(print({0, 0, 100, 100}), c.code);
        EXPECT_EQ(log(), "PRINTSETUP;GETOFFSCREEN;PRINTCLEANUP;");
        Rect drawn;
        EXPECT_TRUE(redArea(page.get(), drawn));
        EXPECT_TRUE(EmptyRect(&drawn));
        EXPECT_EQ(CurrentPort(), page.get());
    }
}
