// The headless input timeline: what a user does, scripted on virtual time.
//
// An InputScript, while it lives, owns the toolbox clock (clock.h): time starts at 0
// and moves only when an event loop waits. Each entry happens at its time in seconds
// from the script's start: the mouse moves, is pressed or released at a global point;
// a key (an SDL scancode with SDL modifier bits, the same translation the SDL backend
// uses, keyboard.h) goes down, repeats or up; the application is activated or
// deactivated; the screens change; or a callback runs on the waiting thread (which is
// how a test posts an Apple Event or anything else at a given moment).
//
// A waiting loop moves the clock to the earliest of its own time-out, the next timer
// and the next entry, runs what falls due and goes on, so no due time is skipped.
// The script ends at its last entry (or at EndAt, when later): a loop that would have
// to wait beyond the end has nothing left to wait for, and the program stops with a
// message on standard error naming the time, rather than spin or hang.
//
// Dialog answers are a separate list, used in order by the dialogs that cannot be
// driven by clicks and keys here: an item number, a file path or a cancel. The file
// dialogs (navigation.h) take the next answer and stop the program loudly when none is
// left; a headless StandardAlert (alerts.h) takes the next answer when it is an item
// number and otherwise answers its default button.
//
// Menus, dialogs and the wheel are driven by entries that find their target when they fall
// due: PressMenuTitle presses on a title of the bar (which starts MenuSelect),
// MoveToMenuItem and ReleaseOnMenuItem move or release over an item of the menus open
// then, ClickMenuItem presses and releases on one (for a menu left open, a pop-up or a
// contextual menu), ChooseMenuItem does a whole choice through the bar and submenus;
// ClickDialogItem clicks an item of the front dialog. An entry whose title, item or dialog
// is not there when it falls due stops the program with a message naming it, as a script
// that runs out does. Wheel turns the wheel over a global point.
//
// One script at a time. Destroying it flushes the event queue, lifts every key and the
// mouse button and gives the clock back to the system.
#pragma once

#include <toolbox/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace toolbox::events {

// How a scripted key moves.
enum class KeyStroke { Down, Repeat, Up };

// One answer to a dialog.
struct DialogAnswer {
    enum class Kind { Item, File, Cancel };
    Kind kind = Kind::Cancel;
    SInt16 item = 0;  // Kind::Item: the item number to answer
    std::string path; // Kind::File: the file to choose or save as (absolute or relative to the folder shown)
};

class TOOLBOX_API InputScript {
  public:
    // Starts the timeline at virtual time 0 and makes it the active one.
    InputScript();
    // Ends the timeline: flushes the queue, lifts keys and button, restores the system clock.
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    // Mouse entries, global coordinates.
    InputScript& MoveMouse(double seconds, Point where);
    // button: kEventMouseButtonPrimary (1) or kEventMouseButtonSecondary (2), which are
    // pressed and released independently.
    InputScript& PressMouse(double seconds, Point where, UInt16 button = 1);
    InputScript& ReleaseMouse(double seconds, Point where, UInt16 button = 1);
    // A key: scancode as SDL_Scancode (USB usage IDs), modifiers as SDL_Keymod bits.
    InputScript& Key(double seconds, int scancode, UInt16 sdlModifiers, KeyStroke stroke);
    // A key pressed and released at the same time.
    InputScript& TypeKey(double seconds, int scancode, UInt16 sdlModifiers = 0);
    // The application comes to the front (true) or goes behind another one (false).
    InputScript& Activate(double seconds, bool active);
    // The screens become these (main first, as display::ConfigureScreens takes them).
    InputScript& ChangeScreens(double seconds, std::vector<Rect> screens, SInt16 menuBarHeight);
    // Runs the callback on the waiting thread at that time, with no toolbox lock held.
    InputScript& Call(double seconds, std::function<void()> callback);
    // A wheel turn over a global point: delta positive away from the user (or to the right),
    // axis kEventMouseWheelAxisY (1) or kEventMouseWheelAxisX (0). It reaches the program as
    // kEventMouseWheelMoved, for the window under the point.
    InputScript& Wheel(double seconds, Point where, SInt32 delta, UInt16 axis = 1);
    // Presses the mouse on the bar's title of that text.
    InputScript& PressMenuTitle(double seconds, std::string title);
    // Moves the mouse onto the open item of that text.
    InputScript& MoveToMenuItem(double seconds, std::string itemText);
    // Releases the mouse on the open item of that text.
    InputScript& ReleaseOnMenuItem(double seconds, std::string itemText);
    // Presses and releases on the open item of that text.
    InputScript& ClickMenuItem(double seconds, std::string itemText);
    // A whole choice: presses on the title path[0] at seconds, moves onto each further item
    // (submenus open meanwhile) step seconds apart and releases on the last one.
    InputScript& ChooseMenuItem(double seconds, std::vector<std::string> path, double step = 0.1);
    // Presses and releases the mouse in the middle of item of the front dialog.
    InputScript& ClickDialogItem(double seconds, SInt16 item);

    // Lets loops wait until then even when no entry is due so late.
    InputScript& EndAt(double seconds);
    // Adds an answer for the next dialog that asks.
    InputScript& AnswerDialog(DialogAnswer answer);

    // Seconds of virtual time since the start.
    double Now() const;

    struct Timeline;

  private:
    std::shared_ptr<Timeline> timeline;
};

// True while an InputScript is active (the headless dialogs then take their answers from it).
TOOLBOX_API bool InputScriptActive();
// The next dialog answer of the active script: nothing when no script runs; a script that has
// no answer left stops the program with a message naming the dialog.
TOOLBOX_API std::optional<DialogAnswer> TakeDialogAnswer(const char* dialogName);

} // namespace toolbox::events
