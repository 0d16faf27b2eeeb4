// The display backends behind the window layer, and the lock that the window and
// display calls share.
#pragma once

#include "windows/window_record.h"

#include <toolbox/display.h>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace toolbox::display {

// What a backend does for the window layer. Calls arrive with the display lock held.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual BackendKind Kind() const = 0;
    // The screens this backend offers, main first; empty to keep the configured ones.
    virtual std::vector<Rect> Screens() = 0;
    // Makes the backend's side of a new window (hidden).
    virtual OSStatus Attach(WindowRecord& window) = 0;
    // Releases the backend's side of a window.
    virtual void Detach(WindowRecord& window) = 0;
    // Brings the backend's side in line with the record: shown, place, size, title.
    virtual void Update(WindowRecord& window) = 0;
    // Shows the areas (pixel coordinates of the content, inside it) of the window's pixels.
    virtual void Present(WindowRecord& window, std::span<const Rect> areas) = 0;
    // What is on the screen for the window.
    virtual OSStatus ReadPresented(WindowRecord& window, std::vector<std::uint32_t>& pixels, SInt16& width,
                                   SInt16& height) = 0;
    // Handles pending window-system events: input becomes queued events (events/input_state.h).
    virtual void Pump() {}
    // Blocks until the wake descriptor is readable, the window system has input, or the time
    // (microseconds; kNever to wait without limit) runs out. Called without the display lock.
    virtual void WaitForInput(int wakeDescriptor, UInt64 microseconds);
};

// Blocks until one of the descriptors is readable or the time runs out (UINT64_MAX: no limit).
void WaitForDescriptors(std::span<const int> descriptors, UInt64 microseconds);

// What a loop's wait calls: the backend's WaitForInput, without the display lock.
void WaitForDisplayInput(int wakeDescriptor, UInt64 microseconds);

// The lock of every window and display call: recursive (calls nest through helpers), and
// aware of whether the calling thread holds it, so that the event dispatch can check that
// no handler is ever called with it held.
class DisplayLock {
  public:
    void lock() {
        mutex.lock();
        ++heldHere;
    }
    bool try_lock() {
        if (!mutex.try_lock()) return false;
        ++heldHere;
        return true;
    }
    void unlock() {
        --heldHere;
        mutex.unlock();
    }
    // True when the calling thread holds the lock.
    static bool HeldByThisThread() { return heldHere > 0; }

  private:
    std::recursive_mutex mutex;
    static thread_local int heldHere; // how deep this thread holds it
};

DisplayLock& DisplayMutex();

// The backend in use, chosen from the environment at the first call. Display lock held.
Backend& ActiveBackend();

// The headless backend.
std::unique_ptr<Backend> MakeHeadlessBackend();
// The SDL backend, or null (with a reason) when SDL cannot start a video subsystem.
std::unique_ptr<Backend> MakeSdlBackend(std::string& reason);

// True once a backend is installed (ActiveBackend would not have to choose one).
bool BackendInstalled();
// The menu bar's height; display lock held.
SInt16 MenuBarHeightLocked();

// Replaces the desktop's screens (main first) and, when not negative, the menu-bar height.
void SetDesktopScreens(const std::vector<Rect>& screens, SInt16 menuBarHeight);
// The headless desktop that the environment asks for (OSTREL_SCREENS, OSTREL_MENUBAR_HEIGHT).
void ConfigureDesktopFromEnvironment();

} // namespace toolbox::display
