// Reading back what an X server shows, for the checks that run under xvfb-run.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace x_screen {

// An X connection closed at the end of the scope.
struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// An X image released at the end of the scope.
struct XImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// A connection to the server DISPLAY names, with XTest to play input into it; null, with the
// reason in failure, when there is no display or no XTest.
inline std::unique_ptr<Display, XDisplayCloser> OpenXTestDisplay(std::string& failure) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0) {
        failure = "run under xvfb-run: DISPLAY is not set";
        return nullptr;
    }
    std::unique_ptr<Display, XDisplayCloser> x(XOpenDisplay(nullptr));
    int eventBase, errorBase, major, minor;
    if (x == nullptr)
        failure = std::string("cannot open X display ") + name;
    else if (!XTestQueryExtension(x.get(), &eventBase, &errorBase, &major, &minor))
        failure = "no XTest on the server", x.reset();
    return x;
}

// The 24-bit RGB of an X pixel, decoded through the visual's masks.
inline std::uint32_t RgbOf(XImage* image, unsigned long pixel) {
    auto channel = [&](unsigned long mask) {
        if (mask == 0) return 0u;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        unsigned long value = (pixel & mask) >> shift, maximum = mask >> shift;
        return static_cast<unsigned>(value * 255 / maximum);
    };
    return channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
}

// The screen's pixel at (h, v), as 24-bit RGB (all ones when it cannot be read).
inline std::uint32_t ScreenPixel(Display* x, int h, int v) {
    XSync(x, False);
    std::unique_ptr<XImage, XImageDestroyer> shot(XGetImage(x, DefaultRootWindow(x), h, v, 1, 1, AllPlanes, ZPixmap));
    return shot == nullptr ? 0xFFFFFFFFu : RgbOf(shot.get(), XGetPixel(shot.get(), 0, 0));
}

// Dark pixels of the screen inside the rectangle from (left, top) to (right, bottom): text.
inline int DarkPixels(Display* x, int left, int top, int right, int bottom) {
    XSync(x, False);
    std::unique_ptr<XImage, XImageDestroyer> shot(XGetImage(x, DefaultRootWindow(x), left, top,
                                                            unsigned(right - left), unsigned(bottom - top),
                                                            AllPlanes, ZPixmap));
    if (shot == nullptr) return 0;
    int dark = 0;
    for (int v = 0; v < bottom - top; ++v)
        for (int h = 0; h < right - left; ++h)
            dark += (RgbOf(shot.get(), XGetPixel(shot.get(), h, v)) & 0xFF) < 0x60;
    return dark;
}

} // namespace x_screen
