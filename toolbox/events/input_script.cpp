// The headless input timeline: entries on virtual time, delivered by the waiting loops
// through the same translation as real input, and the dialog answers.
#include "events/script_timeline.h"

#include "events/event_queue.h"
#include "events/event_timers.h"
#include "events/input_state.h"
#include "events/screen_changes.h"

#include <toolbox/alerts.h>
#include <toolbox/clock.h>
#include <toolbox/display.h>
#include <toolbox/input_script.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace toolbox::events {

// The state behind an InputScript, held through a shared pointer so that a loop or an alert still
// using it keeps it alive when the script object goes. The mutex guards entries, end and answers.
struct InputScript::Timeline {
    ManualClock clock;
    std::mutex mutex;
    std::multimap<UInt64, std::function<void()>> entries; // due time -> action, in order of adding
    UInt64 end = 0;
    std::deque<DialogAnswer> answers;
};

namespace {

// Guards only the pointer below. Active hands out a shared copy, so callers work on the timeline
// under its own mutex without holding this one.
std::mutex activeMutex;
std::shared_ptr<InputScript::Timeline> activeTimeline;

std::shared_ptr<InputScript::Timeline> Active() {
    std::lock_guard guard(activeMutex);
    return activeTimeline;
}

// Microseconds of a script time in seconds (negative times count as 0).
UInt64 MicrosecondsAt(double seconds) {
    return seconds > 0 ? static_cast<UInt64>(std::llround(seconds * 1e6)) : 0;
}

} // namespace

InputScript::InputScript() : timeline(std::make_shared<Timeline>()) {
    std::lock_guard guard(activeMutex);
    // One script at a time: the active timeline, the clock source and the alert answerer are each
    // a single slot that a second script would overwrite.
    if (activeTimeline != nullptr) {
        std::fprintf(stderr, "ostrel: an input script started while another one runs\n");
        std::abort();
    }
    activeTimeline = timeline;
    SetClockSource(&timeline->clock);
    // Headless alerts take the next answer when it is an item; otherwise their default button.
    std::weak_ptr<Timeline> weak = timeline;
    // The weak pointer keeps the answerer from prolonging the timeline's life; once the timeline
    // is gone, alerts get their default button.
    toolbox::alerts::SetAlertAnswerer([weak](const toolbox::alerts::AlertRecord& alert) {
        std::shared_ptr<Timeline> owner = weak.lock();
        if (owner == nullptr) return alert.defaultButton;
        std::lock_guard guard(owner->mutex);
        // An answer of another kind stays at the front for TakeDialogAnswer. An empty queue is no
        // error here, unlike there.
        if (owner->answers.empty() || owner->answers.front().kind != DialogAnswer::Kind::Item)
            return alert.defaultButton;
        DialogItemIndex item = owner->answers.front().item;
        owner->answers.pop_front();
        return item;
    });
}

// Undoes the constructor's installations. The active pointer goes first, so loops stop finding the
// timeline, and events still queued are dropped so none reach a later script. The clock source
// must be reset in this body, because it points into the timeline, which the member releases
// afterwards.
InputScript::~InputScript() {
    {
        std::lock_guard guard(activeMutex);
        activeTimeline = nullptr;
    }
    toolbox::alerts::SetAlertAnswerer(nullptr);
    RemoveMatching([](EventRef) { return true; });
    ResetInput();
    SetClockSource(nullptr);
}

// Adds an action at a time.
static void AddEntry(InputScript::Timeline& timeline, double seconds, std::function<void()> action) {
    // A time that has already passed is accepted; the entry then runs at the next delivery.
    // Raising end along with it keeps each entry within the script, so waiting for one does not
    // count as waiting past the end.
    std::lock_guard guard(timeline.mutex);
    UInt64 due = MicrosecondsAt(seconds);
    timeline.entries.emplace(due, std::move(action));
    timeline.end = std::max(timeline.end, due);
}

InputScript& InputScript::MoveMouse(double seconds, Point where) {
    AddEntry(*timeline, seconds, [where] { PostMouseMoved(where); });
    return *this;
}

InputScript& InputScript::PressMouse(double seconds, Point where, UInt16 button) {
    AddEntry(*timeline, seconds, [where, button] {
        // Compared when the entry runs, not when it is added, so moves made by earlier entries
        // count. The move is posted before the button so that the press happens where the pointer
        // already is.
        if (MouseNow().h != where.h || MouseNow().v != where.v) PostMouseMoved(where);
        PostMouseButton(where, true, button);
    });
    return *this;
}

InputScript& InputScript::ReleaseMouse(double seconds, Point where, UInt16 button) {
    AddEntry(*timeline, seconds, [where, button] {
        // A release away from the press gets its move first: pressed at h 10 and released at h 50
        // with no move between, the pointer goes to 50 before the button comes up.
        if (MouseNow().h != where.h || MouseNow().v != where.v) PostMouseMoved(where);
        PostMouseButton(where, false, button);
    });
    return *this;
}

InputScript& InputScript::Key(double seconds, int scancode, UInt16 sdlModifiers, KeyStroke stroke) {
    AddEntry(*timeline, seconds, [=] { PostKeyStroke(scancode, sdlModifiers, stroke); });
    return *this;
}

InputScript& InputScript::TypeKey(double seconds, int scancode, UInt16 sdlModifiers) {
    // Both strokes share one entry, so no other script entry can come between them and no virtual
    // time passes from down to up.
    AddEntry(*timeline, seconds, [=] {
        PostKeyStroke(scancode, sdlModifiers, KeyStroke::Down);
        PostKeyStroke(scancode, sdlModifiers, KeyStroke::Up);
    });
    return *this;
}

InputScript& InputScript::Activate(double seconds, bool active) {
    AddEntry(*timeline, seconds, [active] { PostApplicationActivation(active); });
    return *this;
}

InputScript& InputScript::ChangeScreens(double seconds, std::vector<Rect> screens, SInt16 menuBarHeight) {
    // The entry owns the list of screens, since it runs after this call has returned.
    AddEntry(*timeline, seconds, [screens = std::move(screens), menuBarHeight] {
        ChangeScreensAndNotify([&] { toolbox::display::ConfigureScreens(screens, menuBarHeight); });
    });
    return *this;
}

InputScript& InputScript::Call(double seconds, std::function<void()> callback) {
    AddEntry(*timeline, seconds, std::move(callback));
    return *this;
}

InputScript& InputScript::EndAt(double seconds) {
    std::lock_guard guard(timeline->mutex);
    // Only ever extends the script: with an entry at 5 s, EndAt(2) leaves the end at 5 s, while
    // EndAt(8) lets loops wait up to 8 s without aborting.
    timeline->end = std::max(timeline->end, MicrosecondsAt(seconds));
    return *this;
}

InputScript& InputScript::AnswerDialog(DialogAnswer answer) {
    std::lock_guard guard(timeline->mutex);
    timeline->answers.push_back(std::move(answer));
    return *this;
}

double InputScript::Now() const {
    return static_cast<double>(timeline->clock.NowMicroseconds()) / 1e6;
}

bool InputScriptActive() {
    return Active() != nullptr;
}

// Empty only when no script is active. Under a script a missing answer aborts the process, and the
// front answer is taken whatever its kind, so answers must be added in the order the dialogs ask.
std::optional<DialogAnswer> TakeDialogAnswer(const char* dialogName) {
    std::shared_ptr<InputScript::Timeline> timeline = Active();
    if (timeline == nullptr) return std::nullopt;
    std::lock_guard guard(timeline->mutex);
    if (timeline->answers.empty()) {
        std::fprintf(stderr, "ostrel: %s asks for an answer, but the input script has none left\n",
                     dialogName);
        std::abort();
    }
    DialogAnswer answer = std::move(timeline->answers.front());
    timeline->answers.pop_front();
    return answer;
}

// ---- What the loops use ----

bool ScriptRunning() {
    return Active() != nullptr;
}

UInt64 NextScriptEntryDue() {
    std::shared_ptr<InputScript::Timeline> timeline = Active();
    if (timeline == nullptr) return kNever;
    std::lock_guard guard(timeline->mutex);
    return timeline->entries.empty() ? kNever : timeline->entries.begin()->first;
}

UInt64 ScriptEnd() {
    std::shared_ptr<InputScript::Timeline> timeline = Active();
    // Without a script the end is kNever, which no deadline can exceed.
    if (timeline == nullptr) return kNever;
    std::lock_guard guard(timeline->mutex);
    return timeline->end;
}

void AdvanceScriptClock(UInt64 microseconds) {
    std::shared_ptr<InputScript::Timeline> timeline = Active();
    if (timeline == nullptr) return;
    UInt64 now = timeline->clock.NowMicroseconds();
    // The clock only moves forward. Without the test, a time already passed would wrap the
    // unsigned difference into a huge advance.
    if (microseconds > now) timeline->clock.AdvanceMicroseconds(microseconds - now);
}

// Takes the due entries one at a time, so an entry may add entries that fall due at once.
void DeliverDueScriptEntries() {
    std::shared_ptr<InputScript::Timeline> timeline = Active();
    if (timeline == nullptr) return;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard guard(timeline->mutex);
            auto first = timeline->entries.begin();
            // An entry due exactly now is delivered. The clock is read afresh on each pass, so
            // time that an action moved forward through a nested loop counts.
            if (first == timeline->entries.end() || first->first > timeline->clock.NowMicroseconds()) return;
            action = std::move(first->second);
            // Erased before the action runs, so a loop nested inside the action cannot deliver the
            // same entry again.
            timeline->entries.erase(first);
        }
        // Runs with the mutex released: an action that adds entries locks it again in AddEntry,
        // and std::mutex is not recursive.
        action();
    }
}

} // namespace toolbox::events
