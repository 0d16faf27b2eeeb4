// The pictures the image variant tests draw: PNG with alpha, JPEG, GIF and BMP files made by
// the test's own encoders from known pixels, with what the test's own decoders read back
// (the reference every drawing is compared with), and the reference of a stretched or
// offset blit.
#pragma once

#include <toolbox/quickdraw.h>

#include <optional>
#include <string>
#include <vector>

#include "../../../toolbox/images/image_fixtures.h"
#include "../../../toolbox/images/mode_reference.h"

namespace filmix_test {

// A picture file, what it decodes to, and the mode its variant takes for -1.
struct PictureFile {
    std::string name;
    std::vector<unsigned char> bytes;
    image_test::Picture picture;
    int32_t defaultMode;
};

constexpr int kPictureWidth = 16, kPictureHeight = 12;

// Tiles of red, white, blue and green (white so that transparent mode has a colour to leave
// out); with alpha, the alpha falls from the left (255, 170, 85, 0 every four columns).
inline image_test::Picture Tiles(bool withAlpha) {
    using image_test::Argb;
    const std::uint32_t colours[4] = {Argb(255, 220, 30, 30), Argb(255, 255, 255, 255),
                                      Argb(255, 20, 40, 230), Argb(255, 30, 160, 60)};
    image_test::Picture picture{kPictureWidth, kPictureHeight, {}};
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            std::uint32_t pixel = colours[(x / 3 + y / 3) % 4];
            if (withAlpha) pixel = (pixel & 0xFFFFFF) | std::uint32_t(255 - 85 * (x / 4)) << 24;
            picture.argb.push_back(pixel);
        }
    return picture;
}

inline std::vector<PictureFile> PictureFiles() {
    const image_test::Picture clear = Tiles(true), opaque = Tiles(false);
    const std::vector<unsigned char> jpeg = image_test::EncodeJPEG(opaque);
    return {{"PNG with alpha", image_test::EncodePNG(clear), clear, 256},
            {"JPEG", jpeg, image_test::DecodeJPEG(jpeg), 0},
            {"GIF", image_test::EncodeGIF(opaque), opaque, 0},
            {"BMP", image_test::EncodeBMP24(opaque), opaque, 0}};
}

// How a blit places the picture: stretched into the box, or (with an offset) unscaled with
// its top-left at box + offset; either way only inside the box and the clip.
struct Placement {
    Rect box; // top, left, bottom, right
    std::optional<std::pair<int, int>> offset;
    Rect clip;
};

// The stage after the picture is drawn onto backdrop with the placement and mode, the
// colour serving as operation colour (modes that take one), on a world of the device's
// format. A stretched box must be a whole multiple of the picture's size.
inline image_test::Picture ExpectedBlit(const image_test::Picture& picture,
                                        const image_test::Picture& backdrop, const Placement& placement,
                                        int mode, const RGBColor& colour) {
    image_test::Picture expected = backdrop;
    const Rect& box = placement.box;
    const int scaleX = (box.right - box.left) / picture.width,
              scaleY = (box.bottom - box.top) / picture.height;
    for (int y = 0; y < backdrop.height; ++y)
        for (int x = 0; x < backdrop.width; ++x) {
            const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
                                x >= placement.clip.left && x < placement.clip.right &&
                                y >= placement.clip.top && y < placement.clip.bottom;
            if (!inside) continue;
            int u = 0, v = 0;
            if (placement.offset) {
                u = x - box.left - placement.offset->first;
                v = y - box.top - placement.offset->second;
            } else {
                u = (x - box.left) / scaleX;
                v = (y - box.top) / scaleY;
            }
            if (u < 0 || v < 0 || u >= picture.width || v >= picture.height) continue;
            expected.at(x, y) = image_test::Blend(mode, picture.at(u, v), backdrop.at(x, y), colour, false);
        }
    return expected;
}

} // namespace filmix_test
