// A stage on a headless window, for the stage and region transition tests.
//
// Each test gets a cRuntime in roots[0] whose OFFSCREEN is a 128 by 64 world made by
// CREATEOFFSCREEN (black), whose ONSCREEN is a shown headless window of the same size
// registered under the window kind, with the clip region the whole stage and an empty
// mask. The window starts in a sentinel colour, flushed, so every pixel a refresh or a
// transition did not copy still shows it. MoviesTask's hook counts its calls and can script
// the transition clock: readings[k] is the time (in the transition's scale) the time base
// reads at pass k. Everything made is released after the test.
#pragma once

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/time_bases.h>
#include <toolbox/windows.h>
#include <vessa/host_kinds.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../regions/region_support.h"
#include "qel/handles.h"
#include "stage_recorder.h"

namespace stage_test {

using qel::Value;

constexpr SInt16 kStageWidth = 128, kStageHeight = 64;
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kSentinel = 0xFF00FF00, kRed = 0xFFFF0000;

// A pixel colour as QuickDraw paints it.
inline RGBColor colourOf(uint32_t pixel) {
    auto component = [&](int shift) { return static_cast<UInt16>(((pixel >> shift) & 0xFF) << 8); };
    return RGBColor{component(16), component(8), component(0)};
}

// The rectangle (left, top, right, bottom).
inline Rect box(int left, int top, int right, int bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// A set of pixels as rectangles (which may be empty or overlap).
struct Area {
    std::vector<Rect> rects;
    bool contains(int h, int v) const {
        return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
            return h >= r.left && h < r.right && v >= r.top && v < r.bottom;
        });
    }
};

// The stage's pixels, row by row, as one of its surfaces shows them.
using Pixels = std::vector<uint32_t>;

class StageTest : public regions_test::RegionTest {
  protected:
    void SetUp() override {
        RegionTest::SetUp();
        harness::stageRecorder().reset();
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        const Rect content{100, 100, 100 + kStageHeight, 100 + kStageWidth};
        ASSERT_EQ(CreateNewWindow(kPlainWindowClass, kWindowNoAttributes, &content, &window), noErr);
        ShowWindow(window);
        ASSERT_EQ(run([&] { windowId = fqRegisterHandle(machine, vessa::kWindowKind, window); }), 0);
        fillWindow(kSentinel);
        QDFlushPortBuffer(port(), nullptr);

        roots[0] = create(Q_CRUNTIME);
        Value offscreen = send(Q_CREATEOFFSCREEN, roots[0], {integer(kStageWidth), integer(kStageHeight)});
        ASSERT_EQ(offscreen.tag, qel::kTagPointer);
        offscreenId = offscreen.payload;
        setField(roots[0], Q_OFFSCREEN, offscreen);
        setField(roots[0], Q_ONSCREEN, qel::makeValue(qel::kTagPointer, windowId));
        setClip(rectangle(0, 0, kStageWidth, kStageHeight));
        setMask(rectangle(0, 0, 0, 0));
        toolbox::quicktime::SetMoviesTaskHook([this](Movie, SInt32) { onMoviesTask(); });
    }
    void TearDown() override {
        toolbox::quicktime::SetMoviesTaskHook({});
        run([&] {
            auto* world =
                static_cast<GWorldPtr>(fqLookupHandle(machine, offscreenId, vessa::kGraphicsWorldKind));
            fqReleaseHandle(machine, offscreenId, vessa::kGraphicsWorldKind);
            DisposeGWorld(world);
        });
        run([&] { fqReleaseHandle(machine, windowId, vessa::kWindowKind); });
        DisposeWindow(window);
        FlushEventQueue(GetMainEventQueue());
        RegionTest::TearDown();
    }

    // ---- The stage's fields ----

    void setClip(Value region) { setField(roots[0], Q_CLIPREGION, region); }
    void setMask(Value region) { setField(roots[0], Q_MASKREGION, region); }
    Value stageField(uint16_t id) { return field(roots[0], id); }
    RgnHandle maskRegion() { return regionIn(stageField(Q_MASKREGION)); }
    // The mask made of the rectangles (x, y, width, height each).
    void setMaskOf(std::initializer_list<Rect> rects) {
        roots[7] = rectangle(0, 0, 0, 0);
        for (const Rect& r : rects) {
            Value piece = rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
            send(Q_ADD, roots[7], {piece});
        }
        setMask(roots[7]);
    }
    // REFRESHSCREENS; answers the code it raised (0 when none).
    int32_t refresh() { return raised(Q_REFRESHSCREENS, roots[0]); }

    // ---- Surfaces ----

    CGrafPtr port() const { return GetWindowPort(window); }
    GWorldPtr offscreen() {
        GWorldPtr world = nullptr;
        run([&] {
            world = static_cast<GWorldPtr>(fqLookupHandle(machine, offscreenId, vessa::kGraphicsWorldKind));
        });
        return world;
    }
    // Paints rect of a port in a colour, its whole area reachable; the current port stays.
    static void paint(CGrafPtr target, const Rect& rect, uint32_t colour) {
        CGrafPtr saved = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&saved, &device);
        SetGWorld(target, nullptr);
        RgnHandle clip = NewRgn();
        GetClip(clip);
        Rect bounds;
        ClipRect(GetPortBounds(target, &bounds));
        const RGBColor fill = colourOf(colour);
        RGBColor previous;
        GetForeColor(&previous);
        RGBForeColor(&fill);
        PaintRect(&rect);
        RGBForeColor(&previous);
        SetClip(clip);
        DisposeRgn(clip);
        SetGWorld(saved, device);
    }
    void fillWindow(uint32_t colour) { paint(port(), box(0, 0, kStageWidth, kStageHeight), colour); }
    void fillOffscreen(uint32_t colour) { paint(offscreen(), box(0, 0, kStageWidth, kStageHeight), colour); }

    static Pixels pixelsOf(CGrafPtr target) {
        Pixels pixels;
        for (int v = 0; v < kStageHeight; ++v)
            for (int h = 0; h < kStageWidth; ++h)
                pixels.push_back(GetPortPixel(target, SInt16(h), SInt16(v)));
        return pixels;
    }
    Pixels windowPixels() const { return pixelsOf(port()); }
    Pixels offscreenPixels() { return pixelsOf(offscreen()); }
    Pixels presentedPixels() const {
        Pixels pixels;
        SInt16 width = 0, height = 0;
        EXPECT_EQ(toolbox::display::ReadPresentedPixels(window, pixels, width, height), noErr);
        EXPECT_EQ(width, kStageWidth);
        EXPECT_EQ(height, kStageHeight);
        return pixels;
    }

    // True when every pixel is expected(h, v); reports the count and the first few others.
    static ::testing::AssertionResult pixelsAre(const Pixels& pixels,
                                                const std::function<uint32_t(int, int)>& expected) {
        if (pixels.size() != std::size_t(kStageWidth) * kStageHeight)
            return ::testing::AssertionFailure() << pixels.size() << " pixels";
        int wrong = 0;
        std::string text;
        for (int v = 0; v < kStageHeight; ++v)
            for (int h = 0; h < kStageWidth; ++h) {
                const uint32_t got = pixels[std::size_t(v) * kStageWidth + h], want = expected(h, v);
                if (got != want && ++wrong <= 4)
                    text += " (" + std::to_string(h) + "," + std::to_string(v) + ") " + hex(got) + " not " +
                            hex(want);
            }
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels differ:" << text;
    }
    // True when pixels show inside in area and outside elsewhere.
    static ::testing::AssertionResult pixelsAre(const Pixels& pixels, const Area& area, uint32_t inside,
                                                uint32_t outside) {
        return pixelsAre(pixels, [&](int h, int v) { return area.contains(h, v) ? inside : outside; });
    }
    static std::string hex(uint32_t value) {
        char text[12];
        std::snprintf(text, sizeof text, "%08X", value);
        return text;
    }

    // ---- The MoviesTask hook ----

    // At pass k the hook runs between(k), then moves the clock so that the time base (reset
    // to 0 just before pass 0) reads readings[k] in units of scale; past the last reading it
    // leaves the clock alone.
    void scriptReadings(std::vector<int64_t> times, int32_t timeScale,
                        std::function<void(int)> beforePass = nullptr) {
        readings = std::move(times);
        scale = timeScale;
        between = std::move(beforePass);
    }
    int passes = 0; // MoviesTask calls so far

    // The code a send raises, also when it is 0 (which `raised` cannot tell from none);
    // nothing when it raises nothing.
    std::optional<int32_t> codeRaisedBy(uint16_t message, Value receiver,
                                        std::initializer_list<Value> arguments) {
        std::optional<int32_t> code;
        EXPECT_EQ(run([&] {
                      qel::fqProtect(
                          machine, [&] { qel::fqSend(machine, message, receiver, arguments); },
                          [&](int32_t raisedCode) {
                              code = raisedCode;
                              machine->error = 0;
                          });
                  }),
                  0);
        return code;
    }

    WindowRef window = nullptr;
    uint32_t windowId = 0;
    uint32_t offscreenId = 0;

  private:
    void onMoviesTask() {
        if (passes == 0) start = clock.NowMicroseconds();
        if (between) between(passes);
        if (static_cast<std::size_t>(passes) < readings.size()) {
            // The first microsecond at which the time base reads the wanted time.
            const int64_t wanted = (readings[passes] * 1000000 + scale - 1) / scale;
            const UInt64 target = start + static_cast<UInt64>(wanted), now = clock.NowMicroseconds();
            if (target > now) clock.AdvanceMicroseconds(target - now);
        }
        ++passes;
    }

    std::vector<int64_t> readings;
    int32_t scale = 1000;
    std::function<void(int)> between;
    UInt64 start = 0; // the clock at pass 0, when the time base reads 0
};

} // namespace stage_test
