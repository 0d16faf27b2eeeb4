// The headless display: the desktop's screens as devices, the menu bar, the
// layout read from the environment, PNG snapshots of windows and flushing.
#include "../windows/window_support.h"
#include "display/backend.h"

#include <unistd.h>

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace toolbox::display;

namespace {

using test::MakeWindow;
using test::OwnedWindow;
using test::Same;

class Display : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(UseBackend(BackendKind::Headless), noErr); }
    void TearDown() override {
        const Rect standard[] = {Rect{0, 0, 768, 1024}};
        ConfigureScreens(standard, 22);
    }
};

// Reads an 8-bit RGB or RGBA PNG into ARGB pixels; false when it cannot.
bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA; // bytes B, G, R, A: one little-endian ARGB word
    std::vector<std::uint32_t> buffer(PNG_IMAGE_SIZE(image) / 4);
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels = std::move(buffer);
    return true;
}

} // namespace

// The default backend without OSTREL_DISPLAY is headless.
TEST(DisplayChoice, HeadlessUnlessAsked) {
    if (const char* wanted = std::getenv("OSTREL_DISPLAY"); wanted != nullptr && *wanted != 0)
        GTEST_SKIP() << "OSTREL_DISPLAY is set";
    EXPECT_EQ(CurrentBackend(), BackendKind::Headless);
}

// Two screens: the device list walks both, the main one holds the menu bar.
TEST_F(Display, ScreensAreDevices) {
    const Rect screens[] = {Rect{0, 0, 600, 800}, Rect{0, 800, 1024, 2080}};
    ASSERT_EQ(ConfigureScreens(screens, 20), noErr);
    EXPECT_EQ(GetMBarHeight(), 20);
    GDHandle first = GetDeviceList();
    ASSERT_EQ(first, GetMainDevice());
    EXPECT_TRUE(Same((*first)->bounds, screens[0]));
    GDHandle second = GetNextDevice(first);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Same((*second)->bounds, screens[1]));
    EXPECT_EQ(GetNextDevice(second), nullptr);
    EXPECT_TRUE(TestDeviceAttribute(first, mainScreen));
    EXPECT_FALSE(TestDeviceAttribute(second, mainScreen));
    EXPECT_TRUE(TestDeviceAttribute(second, screenDevice));
    EXPECT_TRUE(TestDeviceAttribute(second, screenActive));

    struct Case {
        Rect area;
        GDHandle expected;
    };
    const Case cases[] = {{Rect{100, 100, 200, 200}, first},
                          {Rect{100, 700, 200, 1000}, second}, // more of it on the second
                          {Rect{100, 750, 200, 850}, first},   // a tie goes to the first
                          {Rect{700, 100, 800, 200}, nullptr}, // below the main screen: no device
                          {Rect{0, 0, 0, 0}, nullptr}};
    for (const Case& entry : cases)
        EXPECT_EQ(GetMaxDevice(&entry.area), entry.expected) << entry.area.left << "," << entry.area.top;

    // Back to one screen: the second device is no longer in the list or a screen.
    const Rect one[] = {Rect{0, 0, 480, 640}};
    ASSERT_EQ(ConfigureScreens(one, 22), noErr);
    EXPECT_EQ(GetNextDevice(GetDeviceList()), nullptr);
    EXPECT_FALSE(TestDeviceAttribute(second, screenDevice));
    EXPECT_EQ(ScreenRects().size(), 1u);
}

// Layouts that cannot be a desktop are refused and change nothing.
TEST_F(Display, BadLayoutsAreRefused) {
    const Rect good[] = {Rect{0, 0, 768, 1024}};
    const Rect offset[] = {Rect{10, 0, 768, 1024}};
    const Rect empty[] = {Rect{0, 0, 768, 1024}, Rect{0, 1024, 0, 2048}};
    EXPECT_EQ(ConfigureScreens({}, 22), paramErr);
    EXPECT_EQ(ConfigureScreens(offset, 22), paramErr);
    EXPECT_EQ(ConfigureScreens(empty, 22), paramErr);
    EXPECT_EQ(ConfigureScreens(good, -1), paramErr);
    EXPECT_EQ(ConfigureScreens(good, 769), paramErr);
    EXPECT_TRUE(Same((*GetMainDevice())->bounds, good[0]));
}

// OSTREL_SCREENS and OSTREL_MENUBAR_HEIGHT lay the headless desktop out; bad values keep the default.
TEST_F(Display, LayoutFromTheEnvironment) {
    struct Case {
        const char* screens;
        const char* menuBar;
        std::vector<Rect> expected;
        SInt16 expectedMenuBar;
    };
    const Case cases[] = {
        {"800x600", "0", {Rect{0, 0, 600, 800}}, 0},
        {"800x600,1280x1024", "24", {Rect{0, 0, 600, 800}, Rect{0, 800, 1024, 2080}}, 24},
        {"800x", "22", {Rect{0, 0, 768, 1024}}, 22},
        {"0x600", "22", {Rect{0, 0, 768, 1024}}, 22},
        {"30000x10,30000x10", "22", {Rect{0, 0, 768, 1024}}, 22},
        {"640x480", "tall", {Rect{0, 0, 480, 640}}, 22},
        {"640x480", "481", {Rect{0, 0, 480, 640}}, 22},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.screens);
        setenv("OSTREL_SCREENS", entry.screens, 1);
        setenv("OSTREL_MENUBAR_HEIGHT", entry.menuBar, 1);
        {
            std::lock_guard guard(DisplayMutex());
            ConfigureDesktopFromEnvironment();
        }
        std::vector<Rect> screens = ScreenRects();
        ASSERT_EQ(screens.size(), entry.expected.size());
        for (std::size_t index = 0; index < screens.size(); ++index)
            EXPECT_TRUE(Same(screens[index], entry.expected[index]));
        EXPECT_EQ(GetMBarHeight(), entry.expectedMenuBar);
    }
    unsetenv("OSTREL_SCREENS");
    unsetenv("OSTREL_MENUBAR_HEIGHT");
}

// A PNG snapshot of a window holds exactly what was drawn, text included.
TEST_F(Display, PngSnapshotHoldsTheDrawing) {
    OwnedWindow window = MakeWindow(Rect{40, 30, 160, 230});
    CGrafPtr port = GetWindowPort(window.get());
    SetPort(port);
    RGBColor blue{0, 0, 0xFF00}, black{0, 0, 0};
    RGBForeColor(&blue);
    Rect box{10, 10, 50, 90};
    PaintRect(&box);
    RGBForeColor(&black);
    TextSize(18);
    MoveTo(20, 90);
    DrawString(reinterpret_cast<const unsigned char*>("\x06Ostrel"));
    SetPort(nullptr);

    std::string path = (std::filesystem::temp_directory_path() /
                        ("ostrel_window_snapshot_" + std::to_string(getpid()) + ".png"))
                           .string();
    ASSERT_EQ(WriteWindowPNG(window.get(), path), noErr);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(path, pixels, width, height));
    std::filesystem::remove(path);
    ASSERT_EQ(width, 200);
    ASSERT_EQ(height, 120);
    int textInk = 0;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            std::uint32_t expected = GetPortPixel(port, static_cast<SInt16>(h), static_cast<SInt16>(v));
            ASSERT_EQ(pixels[std::size_t(v) * width + h], expected) << h << "," << v;
            textInk += v > 60 && expected != 0xFFFFFFFFu;
        }
    EXPECT_EQ(pixels[std::size_t(30) * width + 50], 0xFF0000FFu);
    EXPECT_GT(textInk, 30);
    EXPECT_EQ(WriteWindowPNG(nullptr, path), errInvalidWindowRef);
}

// The screen shows only what was flushed, and only inside the flushed region.
TEST_F(Display, FlushPresentsTheFlushedRegion) {
    OwnedWindow window = MakeWindow(Rect{0, 0, 50, 100});
    CGrafPtr port = GetWindowPort(window.get());
    SetPort(port);
    SetOrigin(10, 10); // local coordinates no longer start at (0, 0)
    RGBColor green{0, 0xFF00, 0};
    RGBForeColor(&green);
    Rect all{10, 10, 60, 110};
    PaintRect(&all);

    std::vector<std::uint32_t> shown;
    SInt16 width = 0, height = 0;
    ASSERT_EQ(ReadPresentedPixels(window.get(), shown, width, height), noErr);
    ASSERT_EQ(width, 100);
    ASSERT_EQ(height, 50);
    EXPECT_EQ(shown[0], 0xFFFFFFFFu) << "nothing shows before a flush";

    ScopedRgn left;
    SetRectRgn(left, 10, 10, 60, 60); // the left half, in local coordinates
    QDFlushPortBuffer(port, left);
    ASSERT_EQ(ReadPresentedPixels(window.get(), shown, width, height), noErr);
    EXPECT_EQ(shown[std::size_t(20) * 100 + 49], 0xFF00FF00u);
    EXPECT_EQ(shown[std::size_t(20) * 100 + 50], 0xFFFFFFFFu);

    QDFlushPortBuffer(port, nullptr);
    ASSERT_EQ(ReadPresentedPixels(window.get(), shown, width, height), noErr);
    for (std::uint32_t pixel : shown)
        ASSERT_EQ(pixel, 0xFF00FF00u);
    SetPort(nullptr);

    EXPECT_EQ(UseBackend(BackendKind::Sdl), paramErr) << "no switch while windows exist";
}
