// The colour picker: headless requests recorded and answered by a test's answerer, and the
// swatch window a person uses under the sdl backend, driven here by scripted keys and clicks
// on the headless desktop.
#include "../events/event_support.h"

#include "colorpicker/swatch_window.h"

#include <toolbox/color_picker.h>
#include <toolbox/quickdraw.h>

#include <SDL_scancode.h>

#include <cstring>
#include <optional>

using namespace test;
using toolbox::colorpicker::ColorPickRecord;
using toolbox::events::InputScript;

namespace {

constexpr RGBColor kRed{0xFFFF, 0, 0}, kOrange{0xFFFF, 0x8000, 0}, kTeal{0, 0x8000, 0x8000};

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The window's 270 × 190 content is centred on a 1024 × 768 screen: its top-left is
// (377, 289). Swatch i sits at local (11 + 32 (i mod 8), 32 + 28 (i div 8)), 28 × 24.
Point SwatchPoint(int index) {
    return At(static_cast<SInt16>(377 + 11 + 32 * (index % 8) + 14),
              static_cast<SInt16>(289 + 32 + 28 * (index / 8) + 12));
}
const Point kOK = At(377 + 225, 289 + 169), kCancel = At(377 + 145, 289 + 169);

class ColorPicker : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        const Rect screens[] = {{0, 0, 768, 1024}};
        ASSERT_EQ(toolbox::display::ConfigureScreens(screens, 22), noErr);
        toolbox::colorpicker::ClearRecordedColorPicks();
    }
    void TearDown() override {
        toolbox::colorpicker::SetColorPickAnswerer(nullptr);
        EventTest::TearDown();
    }
    // A request opening on initial with the prompt.
    static ColorPickerInfo Request(RGBColor initial, const char* prompt) {
        ColorPickerInfo info;
        info.theColor.color = initial;
        info.prompt[0] = static_cast<unsigned char>(std::strlen(prompt));
        std::memcpy(info.prompt + 1, prompt, info.prompt[0]);
        return info;
    }
};

} // namespace

TEST_F(ColorPicker, HeadlessRequestsAreRecordedAndAnswered) {
    // Nobody answers: a cancel, which leaves the initial colour.
    ColorPickerInfo cancelled = Request(kRed, "Pick a colour");
    cancelled.newColorChosen = true;
    ASSERT_EQ(PickColor(&cancelled), noErr);
    EXPECT_FALSE(cancelled.newColorChosen);
    EXPECT_TRUE(Same(cancelled.theColor.color, kRed));

    toolbox::colorpicker::SetColorPickAnswerer([](const ColorPickRecord& pick) -> std::optional<RGBColor> {
        if (pick.prompt == "Cancel me") return std::nullopt;
        return kTeal;
    });
    ColorPickerInfo chosen = Request(kRed, "Text colour");
    ASSERT_EQ(PickColor(&chosen), noErr);
    EXPECT_TRUE(chosen.newColorChosen);
    EXPECT_TRUE(Same(chosen.theColor.color, kTeal));
    ColorPickerInfo refused = Request(kOrange, "Cancel me");
    ASSERT_EQ(PickColor(&refused), noErr);
    EXPECT_FALSE(refused.newColorChosen);
    EXPECT_TRUE(Same(refused.theColor.color, kOrange));

    std::vector<ColorPickRecord> picks = toolbox::colorpicker::RecordedColorPicks();
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0].prompt, "Pick a colour");
    EXPECT_TRUE(Same(picks[0].initial, kRed));
    EXPECT_FALSE(picks[0].chosen.has_value());
    ASSERT_TRUE(picks[1].chosen.has_value());
    EXPECT_TRUE(Same(*picks[1].chosen, kTeal));
    EXPECT_EQ(PickColor(nullptr), paramErr);
}

// The swatch window: keys and clicks choose, Escape and Cancel cancel; the initial colour is
// the first swatch and starts selected.
TEST_F(ColorPicker, TheSwatchWindowChoosesByKeysAndClicks) {
    struct Step {
        double at;
        int scancode; // 0: a click at where
        Point where;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<RGBColor> chosen;
    };
    const RGBColor initial{0x1234, 0x5678, 0x9ABC};
    const Case cases[] = {
        {"Return keeps the initial colour", {{0.1, SDL_SCANCODE_RETURN, {}}}, initial},
        {"right once", {{0.1, SDL_SCANCODE_RIGHT, {}}, {0.2, SDL_SCANCODE_RETURN, {}}}, kRed},
        {"down a row",
         {{0.1, SDL_SCANCODE_DOWN, {}}, {0.2, SDL_SCANCODE_RETURN, {}}},
         RGBColor{0x8000, 0, 0}},
        {"left stays at the edge", {{0.1, SDL_SCANCODE_LEFT, {}}, {0.2, SDL_SCANCODE_RETURN, {}}}, initial},
        {"Escape cancels", {{0.1, SDL_SCANCODE_ESCAPE, {}}}, std::nullopt},
        {"a swatch, then OK", {{0.1, 0, SwatchPoint(2)}, {0.3, 0, kOK}}, kOrange},
        {"a swatch, then Cancel", {{0.1, 0, SwatchPoint(2)}, {0.3, 0, kCancel}}, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        InputScript script;
        for (const Step& step : test.steps) {
            if (step.scancode != 0) {
                script.TypeKey(step.at, step.scancode);
            } else {
                script.PressMouse(step.at, step.where).ReleaseMouse(step.at + 0.05, step.where);
            }
        }
        script.EndAt(2);
        std::optional<RGBColor> chosen = toolbox::colorpicker::RunSwatchWindow("Pick", initial);
        ASSERT_EQ(chosen.has_value(), test.chosen.has_value());
        if (chosen) {
            EXPECT_TRUE(Same(*chosen, *test.chosen));
        }
        EXPECT_EQ(GetWindowList(), nullptr) << "the window is gone";
    }
}

// What the window draws: each swatch in its colour.
TEST_F(ColorPicker, TheSwatchesShowTheirColours) {
    std::uint32_t first = 0, second = 0;
    InputScript script;
    script
        .Call(0.1,
              [&] {
                  CGrafPtr port = GetWindowPort(FrontWindow());
                  first = GetPortPixel(port, 11 + 14, 32 + 12);
                  second = GetPortPixel(port, 11 + 32 + 14, 32 + 12);
              })
        .TypeKey(0.2, SDL_SCANCODE_ESCAPE)
        .EndAt(1);
    toolbox::colorpicker::RunSwatchWindow("Pick", kTeal);
    EXPECT_EQ(first, PixelForColor(kTeal));
    EXPECT_EQ(second, PixelForColor(kRed));
}
