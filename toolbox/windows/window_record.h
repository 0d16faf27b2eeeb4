// The record behind a WindowRef and the registry of live windows.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/windows.h>

#include <cstdint>
#include <string>
#include <vector>

// One window: where its content is, whether it shows, its title and its pixels.
struct WindowRecord {
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    Rect content; // global coordinates
    bool visible = false;
    std::string title;                 // UTF-8
    std::vector<std::uint32_t> pixels; // the port's buffer: width × height ARGB
    GrafPtr port = nullptr;            // made over pixels; owned (DisposePort)

    SInt16 Width() const { return static_cast<SInt16>(content.right - content.left); }
    SInt16 Height() const { return static_cast<SInt16>(content.bottom - content.top); }
};

namespace toolbox::windows {

// The live window of a reference, or null for anything else. Call with the display lock held.
WindowRecord* LiveWindow(WindowRef window);

// Height of the virtual title bar of a window class.
SInt16 TitleBarHeight(WindowClass windowClass);

// Live windows, front first. Call with the display lock held.
std::vector<WindowRecord*>& WindowOrder();

} // namespace toolbox::windows
