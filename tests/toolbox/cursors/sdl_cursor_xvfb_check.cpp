// Cursors under the sdl backend on a real X server (run under xvfb-run): with the pointer
// over one of our windows, the X server's cursor image (XFixes) is the record we set,
// pixel for pixel with its hot spot, hiding the cursor blanks it, and the contextual-menu
// arrow (theme cursor 3) shows as the arrow. Fails, never skips,
// when there is no display or SDL cannot open a window.
#include <toolbox/cursors.h>
#include <toolbox/display.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status...) would break the headers above; its own
// Cursor type is renamed so that it does not clash with the cursor record.
#define Cursor XCursorID
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#undef Cursor

using namespace toolbox::display;

namespace {

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The ARGB pixel the record asks for at (h, v): black, white or clear.
unsigned long ExpectedPixel(const Cursor& cursor, int h, int v) {
    int byte = v * 2 + h / 8, bit = 7 - h % 8;
    bool image = (cursor.data[byte] >> bit) & 1, mask = (cursor.mask[byte] >> bit) & 1;
    if (image) return 0xFF000000ul;
    return mask ? 0xFFFFFFFFul : 0ul;
}

// Polls the X cursor image until check accepts it; false when it has not after 30 s, a
// bound a pass never waits for (a loaded machine can be slow to map the window).
bool WaitForCursor(Display* x, const std::function<bool(XFixesCursorImage*)>& check) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        PumpDisplayEvents();
        XSync(x, False);
        std::unique_ptr<XFixesCursorImage, int (*)(void*)> image(XFixesGetCursorImage(x), &XFree);
        if (image && check(image.get())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(SdlCursorOnX, TheServerShowsTheRecordAndHidesIt) {
    const char* displayName = std::getenv("DISPLAY");
    ASSERT_TRUE(displayName != nullptr && *displayName != 0) << "run under xvfb-run: DISPLAY is not set";
    ASSERT_EQ(UseBackend(BackendKind::Sdl), noErr) << "SDL could not start on the X display";
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    ASSERT_NE(x, nullptr);
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(x.get(), &eventBase, &errorBase)) << "the X server lacks XFIXES";

    const Rect content{100, 100, 300, 300};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &window), noErr);
    ShowWindow(window);
    QDFlushPortBuffer(GetWindowPort(window), nullptr);
    XWarpPointer(x.get(), 0, DefaultRootWindow(x.get()), 0, 0, 0, 0, 200, 200);
    XSync(x.get(), False);

    // A frame of black with a white ring inside and a clear middle; hot spot v 2, h 5.
    Cursor record{};
    for (int v = 0; v < 16; ++v) {
        for (int h = 0; h < 16; ++h) {
            bool edge = v == 0 || v == 15 || h == 0 || h == 15;
            bool ring = !edge && (v == 1 || v == 14 || h == 1 || h == 14);
            int byte = v * 2 + h / 8, bit = 7 - h % 8;
            if (edge) record.data[byte] |= UInt8(1 << bit);
            if (edge || ring) record.mask[byte] |= UInt8(1 << bit);
        }
    }
    record.hotSpot = Point{2, 5};
    InitCursor();
    SetCursor(&record);
    bool shown = WaitForCursor(x.get(), [&](XFixesCursorImage* image) {
        if (image->width != 16 || image->height != 16 || image->xhot != 5 || image->yhot != 2) return false;
        for (int v = 0; v < 16; ++v)
            for (int h = 0; h < 16; ++h)
                if ((image->pixels[v * 16 + h] & 0xFFFFFFFFul) != ExpectedPixel(record, h, v)) return false;
        return true;
    });
    EXPECT_TRUE(shown) << "the X cursor never became the record";

    HideCursor();
    bool hidden = WaitForCursor(x.get(), [](XFixesCursorImage* image) {
        for (int index = 0; index < image->width * image->height; ++index)
            if ((image->pixels[index] >> 24) != 0) return false;
        return true;
    });
    EXPECT_TRUE(hidden) << "the X cursor still shows pixels after HideCursor";
    ShowCursor();

    // The contextual-menu arrow (theme cursor 3) is the arrow: from the I-beam it turns back
    // into exactly the arrow's image.
    using Pixels = std::vector<unsigned long>;
    auto pixelsOf = [](XFixesCursorImage* image) {
        return Pixels(image->pixels, image->pixels + image->width * image->height);
    };
    Pixels arrow;
    ASSERT_EQ(SetThemeCursor(kThemeArrowCursor), noErr);
    ASSERT_TRUE(WaitForCursor(x.get(), [&](XFixesCursorImage* image) {
        bool stillTheRecord =
            image->width == 16 && image->height == 16 && image->xhot == 5 && image->yhot == 2;
        if (stillTheRecord) return false;
        arrow = pixelsOf(image);
        return true;
    }));
    ASSERT_EQ(SetThemeCursor(kThemeIBeamCursor), noErr);
    EXPECT_TRUE(WaitForCursor(x.get(), [&](XFixesCursorImage* image) { return pixelsOf(image) != arrow; }))
        << "the I-beam never showed";
    ASSERT_EQ(SetThemeCursor(kThemeContextualMenuArrowCursor), noErr);
    EXPECT_TRUE(WaitForCursor(x.get(), [&](XFixesCursorImage* image) { return pixelsOf(image) == arrow; }))
        << "theme cursor 3 is not the arrow";
    DisposeWindow(window);
}
