// The desktop: its screens as devices (the main device first), the menu-bar
// height, the headless layout read from the environment, and the device calls.
#include "display/backend.h"
#include "display/surfaces.h"

#include <toolbox/quickdraw.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>

namespace toolbox::display {

namespace {

constexpr Rect kDefaultScreen{0, 0, 768, 1024};
constexpr SInt16 kDefaultMenuBarHeight = 22;

// Devices after the main one. Records are never freed, so a handle stays valid; only the
// first screenCount - 1 of them are screens in use.
std::deque<GDevice> otherDevices;
std::deque<GDPtr> otherMasters;
std::size_t screenCount = 1;
SInt16 menuBarHeight = kDefaultMenuBarHeight;

// Index of a device in the desktop (0 the main one), or -1 when it is not an active screen.
long DeviceIndex(GDHandle device) {
    if (device == nullptr) return -1;
    if (device == GetMainDevice()) return 0;
    for (std::size_t index = 0; index + 1 < screenCount; ++index)
        if (device == &otherMasters[index]) return static_cast<long>(index + 1);
    return -1;
}

// The handle of the screen at index (0 the main device).
GDHandle DeviceAt(std::size_t index) {
    return index == 0 ? GetMainDevice() : &otherMasters[index - 1];
}

// Area shared by two rectangles, in pixels.
long SharedArea(const Rect& a, const Rect& b) {
    Rect shared;
    if (!SectRect(&a, &b, &shared)) return 0;
    return long(shared.right - shared.left) * long(shared.bottom - shared.top);
}

// Parses "WxH[,WxH...]" into screens laid out left to right from (0, 0); false when malformed.
bool ParseScreens(std::string_view text, std::vector<Rect>& screens) {
    screens.clear();
    long left = 0;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        std::size_t cross = item.find('x');
        if (cross == std::string_view::npos) return false;
        int width = 0, height = 0;
        auto first = std::from_chars(item.data(), item.data() + cross, width);
        auto second = std::from_chars(item.data() + cross + 1, item.data() + item.size(), height);
        if (first.ec != std::errc{} || first.ptr != item.data() + cross || second.ec != std::errc{} ||
            second.ptr != item.data() + item.size())
            return false;
        if (width < 1 || height < 1 || height > 32767 || left + width > 32767) return false;
        screens.push_back(Rect{0, static_cast<SInt16>(left), static_cast<SInt16>(height),
                               static_cast<SInt16>(left + width)});
        left += width;
    }
    return !screens.empty();
}

} // namespace

// Replaces the screens; the main device takes the first.
void SetDesktopScreens(const std::vector<Rect>& screens, SInt16 newMenuBarHeight) {
    if (screens.empty()) return;
    (*GetMainDevice())->bounds = screens.front();
    (*GetMainDevice())->pixelSize = 32;
    while (otherDevices.size() + 1 < screens.size()) {
        otherDevices.emplace_back();
        otherMasters.push_back(&otherDevices.back());
    }
    for (std::size_t index = 1; index < screens.size(); ++index)
        otherDevices[index - 1] = GDevice{screens[index], 32};
    screenCount = screens.size();
    if (newMenuBarHeight >= 0) {
        SInt16 mainHeight = static_cast<SInt16>(screens.front().bottom - screens.front().top);
        menuBarHeight = std::min(newMenuBarHeight, mainHeight);
    }
    if (BackendInstalled()) RefreshMenuBarSurface();
}

SInt16 MenuBarHeightLocked() {
    return menuBarHeight;
}

// Reads OSTREL_SCREENS and OSTREL_MENUBAR_HEIGHT; malformed values keep the defaults, with a note.
void ConfigureDesktopFromEnvironment() {
    std::vector<Rect> screens{kDefaultScreen};
    if (const char* text = std::getenv("OSTREL_SCREENS"); text != nullptr && *text != 0) {
        std::vector<Rect> parsed;
        if (ParseScreens(text, parsed))
            screens = parsed;
        else
            std::fprintf(stderr, "ostrel: OSTREL_SCREENS=\"%s\" is not WxH[,WxH...]; using 1024x768\n", text);
    }
    SInt16 height = kDefaultMenuBarHeight;
    if (const char* text = std::getenv("OSTREL_MENUBAR_HEIGHT"); text != nullptr && *text != 0) {
        std::string_view value(text);
        int parsed = -1;
        auto result = std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (result.ec == std::errc{} && result.ptr == value.data() + value.size() && parsed >= 0 &&
            parsed <= screens.front().bottom)
            height = static_cast<SInt16>(parsed);
        else
            std::fprintf(stderr, "ostrel: OSTREL_MENUBAR_HEIGHT=\"%s\" is not a height; using %d\n", text,
                         kDefaultMenuBarHeight);
    }
    SetDesktopScreens(screens, height);
}

// Sets the headless screens and menu-bar height after checking the layout.
OSStatus ConfigureScreens(std::span<const Rect> screens, SInt16 newMenuBarHeight) {
    std::lock_guard guard(DisplayMutex());
    if (ActiveBackend().Kind() != BackendKind::Headless || screens.empty()) return paramErr;
    if (screens.front().top != 0 || screens.front().left != 0) return paramErr;
    for (const Rect& screen : screens)
        if (EmptyRect(&screen)) return paramErr;
    if (newMenuBarHeight < 0 || newMenuBarHeight > screens.front().bottom) return paramErr;
    SetDesktopScreens(std::vector<Rect>(screens.begin(), screens.end()), newMenuBarHeight);
    return noErr;
}

// The screens' rectangles, main first.
std::vector<Rect> ScreenRects() {
    std::lock_guard guard(DisplayMutex());
    ActiveBackend();
    std::vector<Rect> result;
    for (std::size_t index = 0; index < screenCount; ++index)
        result.push_back((*DeviceAt(index))->bounds);
    return result;
}

} // namespace toolbox::display

using namespace toolbox::display;

// The main screen's device, first of the list.
GDHandle GetDeviceList() {
    std::lock_guard guard(DisplayMutex());
    ActiveBackend();
    return GetMainDevice();
}

// The screen after device, or null.
GDHandle GetNextDevice(GDHandle device) {
    std::lock_guard guard(DisplayMutex());
    long index = DeviceIndex(device);
    if (index < 0 || std::size_t(index) + 1 >= screenCount) return nullptr;
    return DeviceAt(std::size_t(index) + 1);
}

// The screen sharing the most area with the rectangle; the first such on a tie.
GDHandle GetMaxDevice(const Rect* globalRect) {
    if (globalRect == nullptr) return nullptr;
    std::lock_guard guard(DisplayMutex());
    ActiveBackend();
    GDHandle best = nullptr;
    long bestArea = 0;
    for (std::size_t index = 0; index < screenCount; ++index) {
        long area = SharedArea(*globalRect, (*DeviceAt(index))->bounds);
        if (area > bestArea) {
            bestArea = area;
            best = DeviceAt(index);
        }
    }
    return best;
}

// Screens are screen devices and active; only the main one holds the menu bar.
Boolean TestDeviceAttribute(GDHandle device, SInt16 attribute) {
    std::lock_guard guard(DisplayMutex());
    long index = DeviceIndex(device);
    if (index < 0) return false;
    switch (attribute) {
    case screenDevice:
    case screenActive:
        return true;
    case mainScreen:
        return index == 0;
    default:
        return false;
    }
}

// The menu bar's height.
SInt16 GetMBarHeight() {
    std::lock_guard guard(DisplayMutex());
    ActiveBackend();
    return menuBarHeight;
}
