// The desktop picture: the whole headless desktop, windows and menus, as pixels or a PNG.
#include "display/backend.h"

#include <cstdio>
#include <cstdlib>

namespace toolbox::display {

OSStatus ReadDesktopPixels(std::vector<std::uint32_t>&, SInt16&, SInt16&) {
    std::fprintf(stderr, "ostrel: ReadDesktopPixels is not built yet\n");
    std::abort();
}

OSStatus WriteDesktopPNG(const std::string&) {
    std::fprintf(stderr, "ostrel: WriteDesktopPNG is not built yet\n");
    std::abort();
}

} // namespace toolbox::display
