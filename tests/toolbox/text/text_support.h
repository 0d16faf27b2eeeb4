// Helpers of the text tests: a current world to draw into, length-prefixed strings
// and the box that holds a port's ink.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace test {

// A white world that is the current port while alive.
class TextWorld {
  public:
    TextWorld(SInt16 width, SInt16 height) {
        Rect bounds{0, 0, height, width};
        GetGWorld(&saved, nullptr);
        status = QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0);
        if (world != nullptr) SetGWorld(world, nullptr);
    }
    ~TextWorld() {
        SetGWorld(saved, nullptr);
        DisposeGWorld(world);
    }
    TextWorld(const TextWorld&) = delete;
    TextWorld& operator=(const TextWorld&) = delete;
    GWorldPtr get() const { return world; }
    std::uint32_t pixel(int h, int v) const {
        return GetPortPixel(world, static_cast<SInt16>(h), static_cast<SInt16>(v));
    }
    OSErr status = noErr;

  private:
    GWorldPtr world = nullptr;
    CGrafPtr saved = nullptr;
};

// A length-prefixed copy of text (at most 255 bytes).
inline std::basic_string<unsigned char> Pascal(std::string_view text) {
    std::basic_string<unsigned char> result(
        1, static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255)));
    result.append(reinterpret_cast<const unsigned char*>(text.data()), result[0]);
    return result;
}

// The smallest box that holds every pixel of the port differing from white; empty when none does.
inline Rect InkBox(const TextWorld& world) {
    Rect bounds;
    GetPortBounds(world.get(), &bounds);
    Rect box{32767, 32767, -32768, -32768};
    for (int v = bounds.top; v < bounds.bottom; ++v)
        for (int h = bounds.left; h < bounds.right; ++h)
            if (world.pixel(h, v) != 0xFFFFFFFFu) {
                box.left = static_cast<SInt16>(std::min<int>(box.left, h));
                box.right = static_cast<SInt16>(std::max<int>(box.right, h + 1));
                box.top = static_cast<SInt16>(std::min<int>(box.top, v));
                box.bottom = static_cast<SInt16>(std::max<int>(box.bottom, v + 1));
            }
    return box.left > box.right ? Rect{} : box;
}

} // namespace test
