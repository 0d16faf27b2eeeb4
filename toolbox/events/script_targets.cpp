// Input-script entries that find their target when they fall due: menu titles and items
// by their text, dialog items by number, and the wheel.
#include "events/input_state.h"

#include <toolbox/dialogs.h>
#include <toolbox/input_script.h>
#include <toolbox/menus.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace toolbox::events {

namespace {

// The middle of a rectangle.
Point Middle(const Rect& bounds) {
    // The vertical coordinate comes first in a Point. The sums are made in int, so large
    // coordinates do not overflow; top 20 and bottom 41 give 30.
    return Point{static_cast<SInt16>((bounds.top + bounds.bottom) / 2),
                 static_cast<SInt16>((bounds.left + bounds.right) / 2)};
}

// The target's middle, or a stop with a message naming what the script looked for.
Point Found(const std::optional<Rect>& bounds, const char* what, const std::string& text) {
    // Stopping here keeps a script from going on with a click at a meaningless point.
    if (!bounds) {
        std::fprintf(stderr, "ostrel: the input script looks for the %s \"%s\", but none is on the screen\n",
                     what, text.c_str());
        std::abort();
    }
    return Middle(*bounds);
}

Point TitlePoint(const std::string& title) {
    return Found(toolbox::menus::MenuTitleBounds(title), "menu title", title);
}

Point ItemPoint(const std::string& text) {
    return Found(toolbox::menus::OpenMenuItemBounds(text), "open menu item", text);
}

// Moves the mouse there first when it is elsewhere, as a hand would.
void MoveThere(Point where) {
    // Skipping the move when the mouse is already there avoids an extra move event in the queue.
    Point now = MouseNow();
    if (now.h != where.h || now.v != where.v) PostMouseMoved(where);
}

void Press(Point where) {
    MoveThere(where);
    PostMouseButton(where, true);
}

// With the button still held, the move made on the way is queued as a drag, so tracking code sees
// the mouse arrive before the release.
void Release(Point where) {
    MoveThere(where);
    PostMouseButton(where, false);
}

} // namespace

InputScript& InputScript::Wheel(double seconds, Point where, SInt32 delta, UInt16 axis) {
    // The values are captured by copy, because the entry runs after this call has returned.
    return Call(seconds, [=] {
        MoveThere(where);
        PostMouseWheel(where, delta, axis);
    });
}

InputScript& InputScript::PressMenuTitle(double seconds, std::string title) {
    // The title is looked up when the entry runs, so the menu need not exist while the script is
    // being built.
    return Call(seconds, [title = std::move(title)] { Press(TitlePoint(title)); });
}

InputScript& InputScript::MoveToMenuItem(double seconds, std::string itemText) {
    // Queues a move even when the mouse is already on the item, unlike MoveThere.
    return Call(seconds, [text = std::move(itemText)] { PostMouseMoved(ItemPoint(text)); });
}

InputScript& InputScript::ReleaseOnMenuItem(double seconds, std::string itemText) {
    return Call(seconds, [text = std::move(itemText)] { Release(ItemPoint(text)); });
}

InputScript& InputScript::ClickMenuItem(double seconds, std::string itemText) {
    return Call(seconds, [text = std::move(itemText)] {
        // The point is found once, before the press, and used again for the release, so the
        // release does not depend on the item still being open.
        Point where = ItemPoint(text);
        Press(where);
        PostMouseButton(where, false);
    });
}

InputScript& InputScript::ChooseMenuItem(double seconds, std::vector<std::string> path, double step) {
    // An empty path schedules nothing.
    if (path.empty()) return *this;
    // With seconds 1, step 0.5 and a path of three names, the title is pressed at 1.0, the second
    // name is reached at 1.5 and the button is released on the third at 2.0.
    PressMenuTitle(seconds, path.front());
    for (std::size_t index = 1; index + 1 < path.size(); ++index)
        MoveToMenuItem(seconds + step * double(index), path[index]);
    // A path of just a title schedules the press alone and leaves the button down for a later
    // entry to release.
    if (path.size() == 1) return *this;
    return ReleaseOnMenuItem(seconds + step * double(path.size() - 1), path.back());
}

InputScript& InputScript::ClickDialogItem(double seconds, SInt16 item) {
    return Call(seconds, [item] {
        // The front dialog is the one in front when the entry runs; a missing item stops the
        // script in Found.
        std::optional<Rect> bounds = toolbox::dialogs::FrontDialogItemBounds(item);
        Point where = Found(bounds, "dialog item", std::to_string(item));
        Press(where);
        PostMouseButton(where, false);
    });
}

} // namespace toolbox::events
