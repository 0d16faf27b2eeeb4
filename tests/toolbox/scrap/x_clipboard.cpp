// The X clipboard seen from a connection of the test's own (x_clipboard.h).
#include "x_clipboard.h"

#include <toolbox/display.h>

#include <poll.h>

#include <algorithm>
#include <chrono>

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace scrap_test {

struct ClipboardWatch::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, utf8 = 0, property = 0;
};

ClipboardWatch::ClipboardWatch() : x_(std::make_unique<Connection>()) {
    x_->display = XOpenDisplay(nullptr);
    if (x_->display == nullptr) return;
    x_->window = XCreateSimpleWindow(x_->display, DefaultRootWindow(x_->display), 0, 0, 1, 1, 0, 0, 0);
    x_->clipboard = XInternAtom(x_->display, "CLIPBOARD", False);
    x_->targets = XInternAtom(x_->display, "TARGETS", False);
    x_->utf8 = XInternAtom(x_->display, "UTF8_STRING", False);
    x_->property = XInternAtom(x_->display, "OSTREL_CLIPBOARD_WATCH", False);
}

ClipboardWatch::~ClipboardWatch() {
    if (x_->display == nullptr) return;
    XDestroyWindow(x_->display, x_->window);
    XCloseDisplay(x_->display);
}

unsigned long ClipboardWatch::Owner() {
    return x_->display != nullptr ? XGetSelectionOwner(x_->display, x_->clipboard) : 0;
}

bool ClipboardWatch::WaitForServingOwner(unsigned long other) {
    if (x_->display == nullptr) return false;
    Display* x = x_->display;
    const auto deadline = std::chrono::steady_clock::now() + kClipboardDeadline;
    // Lets this process serve its own selection, then waits a moment for the others.
    auto breathe = [] {
        toolbox::display::PumpDisplayEvents();
        poll(nullptr, 0, 10);
    };
    while (std::chrono::steady_clock::now() < deadline) {
        const Window owner = XGetSelectionOwner(x, x_->clipboard);
        if (owner == 0 || owner == other) {
            breathe();
            continue;
        }
        XDeleteProperty(x, x_->window, x_->property);
        XConvertSelection(x, x_->clipboard, x_->targets, x_->property, x_->window, CurrentTime);
        XFlush(x);
        // Every owner answers a conversion (the server answers for a vanished one), so
        // this waits for the answer itself.
        XEvent event;
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            answered = XCheckTypedWindowEvent(x, x_->window, SelectionNotify, &event) != 0;
            if (!answered) breathe();
        }
        if (!answered) return false;
        if (event.xselection.property == 0) { // refused: ask the owner again
            breathe();
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        bool serves = false;
        if (XGetWindowProperty(x, x_->window, x_->property, 0, 1024, True, XA_ATOM, &type, &format, &count,
                               &left, &data) == Success &&
            data != nullptr) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            serves =
                type == XA_ATOM && format == 32 && std::find(atoms, atoms + count, x_->utf8) != atoms + count;
        }
        if (data != nullptr) XFree(data);
        if (serves) return true;
    }
    return false;
}

} // namespace scrap_test
