// What the player's tests share: gApplication is a cRecordingApplication (tests/vessa/
// harness/player/player.q) whose messages are noted; each test starts with no notes, no
// pending quit, no open modal window and no dead key, and the application's handlers,
// timer and menu bar taken down again after it.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/bundles.h>
#include <toolbox/carbon_events.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../player/application/player_handlers.h"
#include "../../../player/application/player_state.h"
#include "native_test.h"
#include "player/player_recorder.h"

namespace harness {

class PlayerTest : public NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        // The harness's resource file (with the player's menus), as the system opens a
        // program's own.
        resources = OpenResFile(MainBundlePath() + "/Contents/Resources/Harness.resources");
        ASSERT_NE(resources, kResFileNotOpened) << ResErrorMessage();
        applicationNotes().clear();
        player::gQuitState = player::kNoQuit;
        player::gMouseDown = false;
        player::gRunningModalWindow = 0;
        player::gRunningBlockCallBacks = 0;
        player::gWindowOffset = Point{0, 0};
        player::gWindowAdjustment = Rect{0, 0, 0, 0};
        player::ResetKeyState();
        for (uint16_t field : {Q_CANANSWER, Q_FAILMESSAGE, Q_FAILCODE, Q_PROJECTPATH, Q_WINDOW})
            setField(field, gqVoid);
        // Nothing left over from another test waits to be dispatched.
        AppleEvent stale;
        while (toolbox::appleevents::PopQueuedAppleEvent(&stale) == noErr)
            AEDisposeDesc(&stale);
    }
    void TearDown() override {
        if (initialized) send(Q_TERMINATEDATA, application());
        ClearMenuBar();
        if (resources != kResFileNotOpened) CloseResFile(resources);
        NativeTest::TearDown();
    }

    // gApplication (fetch it again after every send: the collector may move it).
    Value application() {
        Value value{};
        run([&] { value = qel::fqFetch(machine, Q_GAPPLICATION); });
        return value;
    }
    void setField(uint16_t field, Value value) {
        EXPECT_EQ(run([&] { qel::fqPutField(machine, qel::fqFetch(machine, Q_GAPPLICATION), field, value); }),
                  0);
    }
    // INITIALIZEDATA, undone (handler and timer) after the test.
    void initialize() {
        ClearMenuBar();
        send(Q_INITIALIZEDATA, application());
        initialized = true;
    }
    // The notes so far, without the timer's IDLEs.
    static std::vector<std::string> notes() {
        std::vector<std::string> kept;
        for (const std::string& note : applicationNotes())
            if (note != "IDLE") kept.push_back(note);
        return kept;
    }
    static long idleCount() {
        const auto& all = applicationNotes();
        return std::count(all.begin(), all.end(), std::string("IDLE"));
    }
    // A relative folder path of more than 1024 bytes, in names of 250 bytes (a name may
    // have 255 at most), ending in "/".
    static std::string longFolder() {
        std::string folder;
        for (char letter : {'a', 'b', 'c', 'd', 'e'})
            folder += std::string(250, letter) + "/";
        return folder;
    }

    bool initialized = false;
    ResFileRefNum resources = kResFileNotOpened;
};

} // namespace harness
