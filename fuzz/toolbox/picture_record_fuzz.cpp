// Feeds arbitrary picture records (as PICT resources and custom splash files hold them) to
// the picture calls: the frame, the decoded pixels and the drawing into a small world,
// both into a fixed rectangle and into the record's own frame.
#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/pictures.h>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    Handle handle = NewHandle(static_cast<Size>(size));
    if (handle == nullptr) return 0;
    if (size != 0) std::memcpy(*handle, data, size);
    auto picture = reinterpret_cast<PicHandle>(handle);

    Rect frame{};
    OSErr bounds = QDGetPictureBounds(picture, &frame);
    if ((bounds == noErr) != (size >= static_cast<std::size_t>(kPictureHeaderSize))) std::abort();
    PicturePixels pixels;
    if (GetPicturePixels(picture, pixels) == noErr &&
        pixels.argb.size() !=
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        std::abort();

    GWorldPtr world = nullptr;
    const Rect worldBounds{0, 0, 24, 32};
    if (NewGWorld(&world, 32, &worldBounds, nullptr, nullptr, 0) == noErr) {
        CGrafPtr saved = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&saved, &device);
        SetGWorld(world, nullptr);
        const Rect fixed{-3, 5, 30, 20};
        DrawPicture(picture, &fixed);
        DrawPicture(picture, &frame);
        SetGWorld(saved, device);
        DisposeGWorld(world);
    }
    DisposeHandle(handle);
    return 0;
}
