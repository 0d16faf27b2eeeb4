// What the window, view and window-list tests share: one 1024 x 768 screen with a 22-pixel
// menu bar, the recording program set up, and windows of 'DLOG' 300 (content 500 x 300 at
// (300, 100); views at items 1 and 2, a text field at 3, a button at 4) opened as
// cRecordingWindows with cRecordingViews, closed again after the test.
#pragma once

#include <toolbox/controls.h>
#include <toolbox/display.h>
#include <toolbox/input_script.h>
#include <toolbox/windows.h>

#include "../../../../editor/views/views.h"
#include "../../../../editor/windows/window_events.h"
#include "../../../../editor/windows/window_handles.h"
#include "../application/edit_fixture.h"

namespace editor {
void ResetFileWindowStagger();
}

namespace harness {

class EditWindows : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        // Under the sdl backend the screens are the display's own, and time is the system's:
        // the harness's manual clock stands still while the event loop waits on the real
        // display, so a timed run of the loop would never end.
        if (toolbox::display::CurrentBackend() == toolbox::display::BackendKind::Headless) {
            const Rect screen{0, 0, 768, 1024};
            ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&screen, 1), 22), noErr);
        } else {
            SetClockSource(nullptr);
        }
        editor::ResetViewState();
        editor::ResetWindowTracking();
        editor::ResetFileWindowStagger();
        setUpProgram();
        editNotes().clear();
    }
    void TearDown() override {
        for (int root : open)
            if (field(roots[root], Q_DATA).tag != qel::kTagNone) send(Q_CLOSE, roots[root]);
        editor::ResetViewState();
        EditTest::TearDown();
    }

    // A window named name in roots[root], opened as reference, with views name + "A" and
    // name + "B" (items 1 and 2) in roots[root + 1] and roots[root + 2].
    void openWindow(int root, const std::string& name, int32_t reference) {
        roots[root] = create(Q_CRECORDINGWINDOW);
        setField(roots[root], Q_NAME, string(name));
        setField(roots[root], Q_ID, integer(300));
        send(Q_OPEN, roots[root], {integer(reference)});
        open.push_back(root);
        for (int item : {1, 2}) {
            roots[root + item] = create(Q_CRECORDINGVIEW);
            setField(roots[root + item], Q_NAME, string(name + (item == 1 ? "A" : "B")));
            send(Q_ADDCONTROL, roots[root], {roots[root + item], integer(item)});
        }
    }
    WindowRef windowOf(int root) {
        DialogRef dialog = nullptr;
        EXPECT_EQ(run([&] { dialog = editor::dialogOfPointer(machine, field(roots[root], Q_DATA)); }), 0);
        return GetDialogWindow(dialog);
    }
    ControlRef controlOf(int root) {
        ControlRef control = nullptr;
        EXPECT_EQ(run([&] { control = editor::controlOfHandle(machine, field(roots[root], Q_DATA)); }), 0);
        return control;
    }
    Rect contentOf(WindowRef window) {
        Rect bounds{};
        GetWindowBounds(window, kWindowContentRgn, &bounds);
        return bounds;
    }
    // Runs the event loop over the script's entries, then quits it at seconds.
    static void play(toolbox::events::InputScript& script, double seconds) {
        script.Call(seconds, [] { QuitApplicationEventLoop(); });
        RunApplicationEventLoop();
    }
    // The notes so far that start with prefix.
    static Notes notesStarting(const std::string& prefix) {
        Notes kept;
        for (const std::string& note : notes())
            if (note.rfind(prefix, 0) == 0) kept.push_back(note);
        return kept;
    }
    void setGrid(int32_t grid) { setField(global(Q_GAPPLICATION), Q_POSITIONGRID, integer(grid)); }

    std::vector<int> open;
};

} // namespace harness
