// Helpers of the window and display tests: windows disposed of at the end of a scope.
#pragma once

#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <gtest/gtest.h>

#include <memory>

namespace test {

using ::OwnedWindow;

// Makes a window of the class and attributes over content, expecting success.
inline OwnedWindow MakeWindow(Rect content, WindowClass windowClass = kDocumentWindowClass,
                              WindowAttributes attributes = 0) {
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, attributes, &content, &window), noErr);
    return OwnedWindow(window);
}

// True when both rectangles have the same coordinates.
inline bool Same(const Rect& a, const Rect& b) {
    return EqualRect(&a, &b);
}

} // namespace test
