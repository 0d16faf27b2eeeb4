// Feeds arbitrary bytes to the custom splash file's reader, as the player does with the
// file beside it at start-up, then draws what it accepted into a small world, as the
// splash does. Whatever the bytes, the reader answers, and an accepted picture draws.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <cstdlib>

#include "../small_world.h"
#include "splash/splash_picture_file.h"

using fuzz_support::SmallWorld;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (SmallWorld() == nullptr) std::abort();
    PicHandle picture = vessa::splash::SplashPictureFromBytes({data, size});
    if (picture == nullptr) return 0;
    Rect frame;
    if (QDGetPictureBounds(picture, &frame) != noErr || frame.right <= 0 || frame.bottom <= 0) std::abort();
    SetGWorld(SmallWorld(), nullptr);
    const Rect destination{0, 0, 16, 24};
    DrawPicture(picture, &destination);
    KillPicture(picture);
    return 0;
}
