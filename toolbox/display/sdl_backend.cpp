// The SDL backend: one SDL window, software renderer and streaming texture per
// window; a flush uploads the flushed pixels into the texture and presents it.
//
// The software renderer keeps presenting exact pixels (no GPU is assumed, and
// Xvfb has none), and lets ReadPresented read back what the window shows.
//
// Input: the backend's pump turns SDL's mouse, key, focus, exposure, close and display
// events into the toolbox's (events/input_state.h), with the same translation as input
// scripts. A wait blocks on the X connection and the event queue's wake descriptor
// together, so a post from another thread or a signal wakes it as input does. SDL's own
// signal handlers are off: SIGTERM is the toolbox's (launch_events.h).
#include "display/backend.h"
#include "display/sdl_connection.h"
#include "events/event_object.h"
#include "events/event_queue.h"
#include "events/input_state.h"
#include "events/screen_changes.h"

#include <toolbox/quickdraw.h>

#include <SDL.h>

#include <algorithm>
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
    std::string title; // as last given to the window system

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
        // The menu bar and menus: above every window, in no task list, placed exactly.
        if (record.surface)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU;
        made->window =
            SDL_CreateWindow("", record.content.left, record.content.top, std::max<int>(1, record.Width()),
                             std::max<int>(1, record.Height()), flags);
        if (made->window == nullptr) return errWindowNotCreated;
        SetWindowTitle(made->window, toolbox::windows::ShownTitle(record));
        made->title = toolbox::windows::ShownTitle(record);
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
        if (std::string shown = toolbox::windows::ShownTitle(record); sdl->title != shown) {
            SetWindowTitle(sdl->window, shown);
            sdl->title = shown;
        }
        SDL_SetWindowPosition(sdl->window, record.content.left, record.content.top);
        if (sdl->width != record.Width() || sdl->height != record.Height()) {
            SDL_SetWindowSize(sdl->window, std::max<int>(1, record.Width()),
                              std::max<int>(1, record.Height()));
            MakeTexture(*sdl, record.Width(), record.Height());
            Upload(*sdl, record, Rect{0, 0, record.Height(), record.Width()});
        }
        if (record.visible != sdl->shown) {
            if (record.visible) {
                SDL_ShowWindow(sdl->window);
                if (record.surface) SDL_RaiseWindow(sdl->window);
            } else {
                SDL_HideWindow(sdl->window);
            }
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
        if (record.Width() == 0 || record.Height() == 0) { // nothing shows of an empty window
            pixels.clear();
            width = height = 0;
            return noErr;
        }
        pixels.assign(std::size_t(sdl->width) * sdl->height, 0);
        if (SDL_RenderReadPixels(sdl->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 sdl->width * 4) != 0)
            return ioErr;
        width = sdl->width;
        height = sdl->height;
        return noErr;
    }

    // Turns SDL's pending events into the toolbox's.
    void Pump() override {
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1)
            Translate(event);
    }

    // Blocks on the X connection and the wake descriptor; SDL's queue is drained first, since
    // what Xlib has already read no longer shows on the connection.
    void WaitForInput(int wakeDescriptor, UInt64 microseconds) override {
        SDL_Window* any = nullptr;
        {
            std::lock_guard guard(DisplayMutex());
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
            if (!windows.empty()) any = windows.begin()->second->window;
        }
        const int descriptors[] = {wakeDescriptor, WindowSystemDescriptor(any)};
        WaitForDescriptors(descriptors, microseconds);
    }

  private:
    std::map<const WindowRecord*, std::unique_ptr<SdlWindow>> windows;

    SdlWindow* Find(const WindowRecord& record) {
        auto found = windows.find(&record);
        return found == windows.end() ? nullptr : found->second.get();
    }

    // The window record of an SDL window ID, or null.
    WindowRecord* RecordOf(Uint32 windowID) {
        for (auto& [record, sdl] : windows)
            if (SDL_GetWindowID(sdl->window) == windowID) return const_cast<WindowRecord*>(record);
        return nullptr;
    }

    // A point inside a window's content as a global point.
    static Point GlobalPoint(const WindowRecord& record, int x, int y) {
        return Point{static_cast<SInt16>(record.content.top + y),
                     static_cast<SInt16>(record.content.left + x)};
    }

    // A mouse event's point as a global point. SDL pins the points of a window that does not
    // hold its mouse capture inside that window; but during a drag the X server keeps
    // sending the pointer to the window the press began in, and when another window took
    // the focus meanwhile (a menu as it opens) a point outside would arrive on that window's
    // edge. A point on the edge is therefore read from the pointer itself.
    static Point MousePoint(const WindowRecord& record, int x, int y) {
        if (x > 0 && y > 0 && x < record.Width() - 1 && y < record.Height() - 1)
            return GlobalPoint(record, x, y);
        int h = 0, v = 0;
        SDL_GetGlobalMouseState(&h, &v);
        return Point{static_cast<SInt16>(v), static_cast<SInt16>(h)};
    }

    // One SDL event in the toolbox's terms.
    void Translate(const SDL_Event& event) {
        using namespace toolbox::events;
        switch (event.type) {
        case SDL_MOUSEMOTION:
            if (WindowRecord* record = RecordOf(event.motion.windowID); record != nullptr)
                PostMouseMoved(MousePoint(*record, event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (WindowRecord* record = RecordOf(event.button.windowID);
                record != nullptr &&
                (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT))
                PostMouseButton(MousePoint(*record, event.button.x, event.button.y),
                                event.type == SDL_MOUSEBUTTONDOWN,
                                event.button.button == SDL_BUTTON_RIGHT ? kEventMouseButtonSecondary
                                                                        : kEventMouseButtonPrimary);
            break;
        case SDL_MOUSEWHEEL:
            if (WindowRecord* record = RecordOf(event.wheel.windowID); record != nullptr)
                TranslateWheel(GlobalPoint(*record, event.wheel.mouseX, event.wheel.mouseY), event.wheel);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            PostKeyStroke(event.key.keysym.scancode, event.key.keysym.mod,
                          event.type == SDL_KEYUP ? KeyStroke::Up
                          : event.key.repeat      ? KeyStroke::Repeat
                                                  : KeyStroke::Down);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_DISPLAYEVENT:
            ChangeScreensAndNotify([this] { SetDesktopScreens(Screens(), -1); });
            break;
        default:
            break;
        }
    }

    // A wheel turn: SDL's y is positive away from the user and x to the right (both as the
    // toolbox's delta) unless the system flips them; one event per axis that moved.
    static void TranslateWheel(Point where, const SDL_MouseWheelEvent& wheel) {
        using namespace toolbox::events;
        const int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        if (wheel.y != 0) PostMouseWheel(where, sign * wheel.y, kEventMouseWheelAxisY);
        if (wheel.x != 0) PostMouseWheel(where, sign * wheel.x, kEventMouseWheelAxisX);
    }

    // Focus, exposure, closing and moves of one window.
    void TranslateWindowEvent(const SDL_WindowEvent& event) {
        using namespace toolbox::events;
        WindowRecord* record = RecordOf(event.windowID);
        if (record == nullptr) return;
        switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostApplicationActivation(true);
            if (!record->hilited) SelectWindow(record);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (SDL_GetKeyboardFocus() == nullptr) PostApplicationActivation(false);
            break;
        case SDL_WINDOWEVENT_EXPOSED: // the window keeps its pixels: show them again
            if (SdlWindow* sdl = Find(*record); sdl != nullptr) {
                SDL_RenderCopy(sdl->renderer, sdl->texture, nullptr, nullptr);
                SDL_RenderPresent(sdl->renderer);
            }
            break;
        case SDL_WINDOWEVENT_MOVED: // the window manager moved it
            OffsetRect(&record->content, static_cast<SInt16>(event.data1 - record->content.left),
                       static_cast<SInt16>(event.data2 - record->content.top));
            break;
        case SDL_WINDOWEVENT_CLOSE: { // the window manager's close button: as the close box
            EventHolder close = MakeEvent(kEventClassWindow, kEventWindowClose);
            close.get()->target = record;
            WindowRef reference = record;
            SetParameter(close.get(), kEventParamDirectObject, typeWindowRef, reference);
            Enqueue(close.get());
            break;
        }
        default:
            break;
        }
    }

    // (Re)makes the streaming texture at the window's size; ARGB8888 is our pixel layout.
    static bool MakeTexture(SdlWindow& sdl, SInt16 width, SInt16 height) {
        if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        std::max<int>(1, width), std::max<int>(1, height));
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
    // SIGINT and SIGTERM stay the program's: SDL would turn them into SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A press is kept when it is read together with its window gaining the focus: SDL would
    // drop it, so a program busy when the user clicked (at start-up, say) lost that click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlBackend>();
}

} // namespace toolbox::display
