// The SDL backend: one SDL window, software renderer and streaming texture per
// window; a flush uploads the flushed pixels into the texture and presents it.
//
// The software renderer keeps presenting exact pixels (no GPU is assumed, and
// Xvfb has none), and lets ReadPresented read back what the window shows.
#include "display/backend.h"

#include <SDL.h>

#include <map>

namespace toolbox::display {

namespace {

// SDL's side of one window.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SInt16 width = 0;
    SInt16 height = 0;
    bool shown = false;

    ~SdlWindow() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
    }
};

class SdlBackend final : public Backend {
  public:
    SdlBackend() = default;
    ~SdlBackend() override {
        windows.clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last subsystem out shuts SDL down whole, which also closes its D-Bus connection.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    BackendKind Kind() const override { return BackendKind::Sdl; }

    // SDL's displays, main first, in its desktop coordinates.
    std::vector<Rect> Screens() override {
        std::vector<Rect> screens;
        int count = SDL_GetNumVideoDisplays();
        for (int index = 0; index < count; ++index) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(index, &bounds) != 0) continue;
            screens.push_back(Rect{static_cast<SInt16>(bounds.y), static_cast<SInt16>(bounds.x),
                                   static_cast<SInt16>(bounds.y + bounds.h),
                                   static_cast<SInt16>(bounds.x + bounds.w)});
        }
        return screens;
    }

    OSStatus Attach(WindowRecord& record) override {
        auto made = std::make_unique<SdlWindow>();
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (record.windowClass == kPlainWindowClass) flags |= SDL_WINDOW_BORDERLESS;
        made->window = SDL_CreateWindow(record.title.c_str(), record.content.left, record.content.top,
                                        record.Width(), record.Height(), flags);
        if (made->window == nullptr) return errWindowNotCreated;
        made->renderer = SDL_CreateRenderer(made->window, -1, SDL_RENDERER_SOFTWARE);
        if (made->renderer == nullptr || !MakeTexture(*made, record.Width(), record.Height()))
            return errWindowNotCreated;
        windows[&record] = std::move(made);
        return noErr;
    }

    void Detach(WindowRecord& record) override { windows.erase(&record); }

    void Update(WindowRecord& record) override {
        SdlWindow* sdl = Find(record);
        if (sdl == nullptr) return;
        SDL_SetWindowTitle(sdl->window, record.title.c_str());
        SDL_SetWindowPosition(sdl->window, record.content.left, record.content.top);
        if (sdl->width != record.Width() || sdl->height != record.Height()) {
            SDL_SetWindowSize(sdl->window, record.Width(), record.Height());
            MakeTexture(*sdl, record.Width(), record.Height());
            Upload(*sdl, record, Rect{0, 0, record.Height(), record.Width()});
        }
        if (record.visible != sdl->shown) {
            if (record.visible)
                SDL_ShowWindow(sdl->window);
            else
                SDL_HideWindow(sdl->window);
            sdl->shown = record.visible;
        }
        SDL_PumpEvents();
    }

    void Present(WindowRecord& record, std::span<const Rect> areas) override {
        SdlWindow* sdl = Find(record);
        if (sdl == nullptr) return;
        Update(record);
        for (const Rect& area : areas)
            Upload(*sdl, record, area);
        SDL_RenderCopy(sdl->renderer, sdl->texture, nullptr, nullptr);
        SDL_RenderPresent(sdl->renderer);
        SDL_PumpEvents();
    }

    OSStatus ReadPresented(WindowRecord& record, std::vector<std::uint32_t>& pixels, SInt16& width,
                           SInt16& height) override {
        SdlWindow* sdl = Find(record);
        if (sdl == nullptr) return errInvalidWindowRef;
        pixels.assign(std::size_t(sdl->width) * sdl->height, 0);
        if (SDL_RenderReadPixels(sdl->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 sdl->width * 4) != 0)
            return ioErr;
        width = sdl->width;
        height = sdl->height;
        return noErr;
    }

    void Pump() override { SDL_PumpEvents(); }

  private:
    std::map<const WindowRecord*, std::unique_ptr<SdlWindow>> windows;

    SdlWindow* Find(const WindowRecord& record) {
        auto found = windows.find(&record);
        return found == windows.end() ? nullptr : found->second.get();
    }

    // (Re)makes the streaming texture at the window's size; ARGB8888 is our pixel layout.
    static bool MakeTexture(SdlWindow& sdl, SInt16 width, SInt16 height) {
        if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        width, height);
        if (sdl.texture == nullptr) return false;
        SDL_SetTextureBlendMode(sdl.texture, SDL_BLENDMODE_NONE);
        sdl.width = width;
        sdl.height = height;
        return true;
    }

    // Copies the area of the window's pixels into the texture.
    static void Upload(SdlWindow& sdl, const WindowRecord& record, const Rect& area) {
        if (sdl.texture == nullptr || area.right <= area.left || area.bottom <= area.top) return;
        SDL_Rect target{area.left, area.top, area.right - area.left, area.bottom - area.top};
        const std::uint32_t* first =
            record.pixels.data() + std::ptrdiff_t(area.top) * record.Width() + area.left;
        SDL_UpdateTexture(sdl.texture, &target, first, record.Width() * 4);
    }
};

} // namespace

// Starts SDL's video subsystem and answers the backend, or null with SDL's reason.
std::unique_ptr<Backend> MakeSdlBackend(std::string& reason) {
    // Window surfaces written straight to the window system: no GL context is loaded to
    // present a software renderer's pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlBackend>();
}

} // namespace toolbox::display
