// Reading back what an X server shows, for the checks that run under xvfb-run.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace x_screen {

// An X connection closed at the end of the scope.
struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// An X image released at the end of the scope.
struct XImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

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

} // namespace x_screen
