// The headless backend: windows live only in memory; a flush copies the flushed
// pixels into the window's presented frame, which is what "the screen" shows.
#include "display/backend.h"

#include <algorithm>
#include <map>

namespace toolbox::display {

namespace {

// What the virtual screen shows of one window.
struct PresentedFrame {
    SInt16 width = 0;
    SInt16 height = 0;
    std::vector<std::uint32_t> pixels; // width × height, white until presented
};

class HeadlessBackend final : public Backend {
  public:
    BackendKind Kind() const override { return BackendKind::Headless; }
    std::vector<Rect> Screens() override { return {}; }

    OSStatus Attach(WindowRecord& window) override {
        Resize(frames[&window], window.Width(), window.Height());
        return noErr;
    }

    void Detach(WindowRecord& window) override { frames.erase(&window); }

    // A resize keeps what was presented where it still fits.
    void Update(WindowRecord& window) override {
        PresentedFrame& frame = frames[&window];
        if (frame.width != window.Width() || frame.height != window.Height())
            Resize(frame, window.Width(), window.Height());
    }

    void Present(WindowRecord& window, std::span<const Rect> areas) override {
        PresentedFrame& frame = frames[&window];
        Update(window);
        for (const Rect& area : areas)
            for (int y = area.top; y < area.bottom; ++y)
                std::copy_n(window.pixels.begin() + std::ptrdiff_t(y) * window.Width() + area.left,
                            area.right - area.left,
                            frame.pixels.begin() + std::ptrdiff_t(y) * frame.width + area.left);
    }

    OSStatus ReadPresented(WindowRecord& window, std::vector<std::uint32_t>& pixels, SInt16& width,
                           SInt16& height) override {
        const PresentedFrame& frame = frames[&window];
        pixels = frame.pixels;
        width = frame.width;
        height = frame.height;
        return noErr;
    }

  private:
    std::map<const WindowRecord*, PresentedFrame> frames;

    // Resizes a frame, keeping the overlapping pixels.
    static void Resize(PresentedFrame& frame, SInt16 width, SInt16 height) {
        std::vector<std::uint32_t> pixels(std::size_t(width) * height, 0xFFFFFFFFu);
        int keepWidth = std::min(width, frame.width), keepHeight = std::min(height, frame.height);
        for (int y = 0; y < keepHeight; ++y)
            std::copy_n(frame.pixels.begin() + std::ptrdiff_t(y) * frame.width, keepWidth,
                        pixels.begin() + std::ptrdiff_t(y) * width);
        frame = PresentedFrame{width, height, std::move(pixels)};
    }
};

} // namespace

// The headless backend.
std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

} // namespace toolbox::display
