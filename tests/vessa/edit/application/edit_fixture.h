// What the authoring program's tests share: the harness's resource file (the program's
// own, joined with vessa/'s) opened as the system opens a program's, the recording
// objects of tests/vessa/harness/edit/editor.q made the globals with the menu bar built
// and the application's handlers installed, and everything taken down after the test.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/bundles.h>
#include <toolbox/carbon_events.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../../editor/application/application_handlers.h"
#include "../../../../editor/shared/editor_state.h"
#include "edit/edit_recorder.h"
#include "native_test.h"

namespace harness {

using Notes = std::vector<std::string>;

class EditTest : public NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        resources = OpenResFile(MainBundlePath() + "/Contents/Resources/Harness.resources");
        ASSERT_NE(resources, kResFileNotOpened) << ResErrorMessage();
        editNotes().clear();
        editor::ResetEditorState();
        editor::ResetKeyState();
        ClearMenuBar();
        AppleEvent stale;
        while (toolbox::appleevents::PopQueuedAppleEvent(&stale) == noErr)
            AEDisposeDesc(&stale);
    }
    void TearDown() override {
        if (setUp) send(Q_TEARDOWN, roots[kProgramRoot]);
        editor::RemoveApplicationHandlers();
        ClearMenuBar();
        editor::ResetEditorState();
        if (resources != kResFileNotOpened) CloseResFile(resources);
        NativeTest::TearDown();
    }

    // The recording globals, the menu bar built and the handlers installed.
    void setUpProgram() {
        roots[kProgramRoot] = create(Q_CRECORDINGEDITPROGRAM);
        send(Q_SETUP, roots[kProgramRoot]);
        setUp = true;
    }
    Value global(uint16_t id) {
        Value value{};
        EXPECT_EQ(run([&] { value = qel::fqFetch(machine, id); }), 0);
        return value;
    }
    // The notes so far, without the timer's.
    static Notes notes() {
        Notes kept;
        for (const std::string& note : editNotes())
            if (note != "IDLE" && note != "POLL" && note != "POLLCURSOR") kept.push_back(note);
        return kept;
    }

    static constexpr int kProgramRoot = 7;
    bool setUp = false;
    ResFileRefNum resources = kResFileNotOpened;
};

} // namespace harness
