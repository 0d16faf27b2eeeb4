// Writes a port's pixels as a PNG file (8-bit RGB), for tests and window snapshots.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <png.h>

#include <vector>

// Writes the port's whole area, top row first.
OSErr WritePortPNG(CGrafPtr port, const std::string& path) {
    if (port == nullptr || port->pixMap.baseAddr == nullptr || EmptyRect(&port->portRect)) return paramErr;
    const Rect& bounds = port->portRect;
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // Three bytes per pixel with no row padding, which is the stride of width * 3 given to libpng
    // below.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    std::size_t out = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            // GetPortPixel takes local coordinates, so the loops start at the port's own left and
            // top, not at 0.
            std::uint32_t pixel = GetPortPixel(port, static_cast<SInt16>(x), static_cast<SInt16>(y));
            // The casts keep the low byte of each shift, giving red, green, blue order and
            // dropping alpha.
            rgb[out++] = static_cast<unsigned char>(pixel >> 16);
            rgb[out++] = static_cast<unsigned char>(pixel >> 8);
            rgb[out++] = static_cast<unsigned char>(pixel);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The 0 asks for no conversion to 8 bits, and the positive stride means the top row comes
    // first.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        png_image_free(&image);
        return ioErr;
    }
    return noErr;
}
