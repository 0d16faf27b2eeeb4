// The player window under test: a cTestRunWindow (roots[0]) over a cTestRunRuntime stage
// (roots[1]) showing a cRunProject (roots[2]), with a cWindowTestApplication (roots[3]) as
// gApplication answering GETWINDOW with the window object. The headless desktop is one
// 1024 × 768 screen with a 20-pixel menu bar unless a test configures others; the window is
// made by INITIALIZEDATA(false) with DISPLAYFLAG -1 and disposed of after the test.
//
// Every test runs on an input script's virtual clock (script()), so that waits move time on
// instead of blocking: a test adds its clicks and keys at times after now().
//
// Notes are what the test classes recorded (tests/vessa/harness/player/player_window.q), each
// rendered as its words joined by spaces ("DRAW 0 0 640 480").
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/carbon_events.h>
#include <toolbox/display.h>
#include <toolbox/gworld.h>
#include <toolbox/input_script.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>
#include <vessa/host_kinds.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../player/window/run_window_state.h"
#include "host_stub.h"
#include "native_test.h"
#include "qel/futures.h"
#include "qel/handles.h"
#include "qel/heap.h"

namespace player_test {

using qel::Value;

inline Point At(int h, int v) {
    return Point{static_cast<SInt16>(v), static_cast<SInt16>(h)};
}

struct ProjectSetup {
    int32_t width = 640, height = 480;
    int32_t fore[3] = {200, 30, 40};
    int32_t back[3] = {10, 20, 250};
};

class PlayerWindowTest : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        if (onScript()) {
            input = std::make_unique<toolbox::events::InputScript>();
            input->EndAt(600);
        }
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        useScreens({Rect{0, 0, 768, 1024}}, 20);
        // gApplication is put back after the test, for the tests of the application itself.
        ASSERT_EQ(run([&] { roots[kSavedApplication] = qel::fqFetch(machine, Q_GAPPLICATION); }), 0);
        roots[3] = create(Q_CWINDOWTESTAPPLICATION);
        ASSERT_EQ(run([&] {
                      machine->accumulator = roots[3];
                      fqStoreID(machine, Q_GAPPLICATION);
                  }),
                  0);
        roots[1] = create(Q_CTESTRUNRUNTIME);
        roots[2] = create(Q_CRUNPROJECT);
        setProject(ProjectSetup{});
        setField(roots[1], Q_PROJECT, roots[2]);
        roots[0] = create(Q_CTESTRUNWINDOW);
        setField(roots[0], Q_RUNTIME, roots[1]);
        setField(roots[0], Q_DISPLAYFLAG, integer(-1));
        setField(roots[3], Q_WINDOW, roots[0]);
        // The test classes compare these names with STRINGs: "-" names no message.
        for (uint16_t id : {Q_FAILMESSAGE, Q_QUITIN, Q_BLOCKIN})
            setField(roots[1], id, string("-"));
        setField(roots[0], Q_FAILMESSAGE, string("-"));
        ASSERT_EQ(raised(Q_INITIALIZEDATA, roots[0], {qel::makeBoolean(false)}), 0);
    }
    void TearDown() override {
        if (player::runWindow().window != nullptr) {
            EXPECT_EQ(raised(Q_TERMINATEDATA, roots[0]), 0);
        }
        if (qel::isHeapObject(roots[kPlugins])) {
            EXPECT_EQ(raised(Q_STOPPLUGINS, roots[kPlugins]), 0);
        }
        releaseStage();
        run([&] {
            machine->accumulator = roots[kSavedApplication];
            fqStoreID(machine, Q_GAPPLICATION);
        });
        FlushEventQueue(GetMainEventQueue());
        // Apple Events a test queued and left (a quit, a display notice) must not reach
        // the next test: a waiting quit ends a transition at once.
        AppleEvent stale;
        while (toolbox::appleevents::PopQueuedAppleEvent(&stale) == noErr)
            AEDisposeDesc(&stale);
        useScreens({Rect{0, 0, 768, 1024}}, 20);
        input.reset();
        NativeTest::TearDown();
    }

    // Loads the player's plug-ins as the player does (a cPluginList's LOADALL over the
    // player's modules folder, then STARTPLUGINS) and gives the list to gApplication, which
    // tells the plug-ins of the stage's ports. STOPPLUGINS comes with the test's end.
    void startPlugins() {
        roots[kPlugins] = create(Q_CPLUGINLIST);
        const std::string application = OSTREL_PLAYER_MODULES "/../Player";
        ASSERT_EQ(raised(Q_LOADALL, roots[kPlugins], {string(application), string("Run")}), 0);
        ASSERT_EQ(raised(Q_STARTPLUGINS, roots[kPlugins]), 0);
        setField(roots[3], Q_PLUGINS, roots[kPlugins]);
    }
    // False for a test that drives the harness's manual clock itself (no loop waits then).
    virtual bool onScript() const { return true; }
    toolbox::events::InputScript& script() { return *input; }
    // The root holding the application object of before the test.
    static constexpr int kSavedApplication = 7;
    // The root holding the plug-in list of startPlugins.
    static constexpr int kPlugins = 6;
    // Seconds on the script's clock, plus an offset.
    double now(double offset = 0) const { return input->Now() + offset; }

    void useScreens(std::vector<Rect> screens, SInt16 menuBar) {
        ASSERT_EQ(toolbox::display::ConfigureScreens(screens, menuBar), noErr);
    }
    void setProject(const ProjectSetup& setup) {
        setField(roots[2], Q_WIDTH, integer(setup.width));
        setField(roots[2], Q_HEIGHT, integer(setup.height));
        setField(roots[2], Q_FORERED, integer(setup.fore[0]));
        setField(roots[2], Q_FOREGREEN, integer(setup.fore[1]));
        setField(roots[2], Q_FOREBLUE, integer(setup.fore[2]));
        setField(roots[2], Q_BACKRED, integer(setup.back[0]));
        setField(roots[2], Q_BACKGREEN, integer(setup.back[1]));
        setField(roots[2], Q_BACKBLUE, integer(setup.back[2]));
    }

    // CHANGEDISPLAY(mode, shape, caption); answers the code raised.
    int32_t changeDisplay(int32_t mode, Value shape = gqVoid, Value caption = gqVoid) {
        return raised(Q_CHANGEDISPLAY, roots[0], {integer(mode), shape, caption});
    }

    WindowRef window() const { return player::runWindow().window; }
    Rect content() const {
        Rect bounds{};
        GetWindowBounds(window(), kWindowContentRgn, &bounds);
        return bounds;
    }
    // What the screen shows of the window: its presented pixels, content coordinates.
    std::vector<uint32_t> presented(SInt16& width, SInt16& height) const {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(toolbox::display::ReadPresentedPixels(window(), pixels, width, height), noErr);
        return pixels;
    }

    // The notes of object, each as its words joined by spaces; the notes are emptied.
    std::vector<std::string> takeNotes(int root) {
        std::vector<std::string> notes;
        Value list = field(roots[root], Q_NOTES);
        if (qel::isHeapObject(list)) {
            qel::HeapHeader* header = qel::headerOf(list);
            for (uint32_t index = 0; index < qel::slotCountOf(header); ++index) {
                Value entry = qel::slotsOf(header)[index];
                std::string text;
                qel::HeapHeader* words = qel::headerOf(entry);
                for (uint32_t word = 0; word < qel::slotCountOf(words); ++word) {
                    if (!text.empty()) text += ' ';
                    text += render(qel::slotsOf(words)[word]);
                }
                notes.push_back(text);
            }
        }
        setField(roots[root], Q_NOTES, gqVoid);
        return notes;
    }
    static std::string render(Value value) {
        switch (value.tag) {
        case qel::kTagInteger:
            return std::to_string(qel::integerOf(value));
        case qel::kTagBoolean:
            return value.payload != 0 ? "true" : "false";
        case qel::kTagNone:
            return "none";
        default:
            return qel::isHeapObject(value) ? textOf(value) : "?";
        }
    }

  private:
    std::unique_ptr<toolbox::events::InputScript> input;

    // Disposes of the stage's offscreen and its regions, which qel code made.
    void releaseStage() {
        Value offscreen = field(roots[1], Q_OFFSCREEN);
        if (offscreen.tag == qel::kTagPointer)
            run([&] {
                auto* world = static_cast<GWorldPtr>(
                    fqLookupHandle(machine, offscreen.payload, vessa::kGraphicsWorldKind));
                fqReleaseHandle(machine, offscreen.payload, vessa::kGraphicsWorldKind);
                DisposeGWorld(world);
            });
        for (uint16_t id : {Q_CLIPREGION, Q_MASKREGION}) {
            Value region = field(roots[1], id);
            if (!qel::isHeapObject(region)) continue;
            Value data = field(region, Q_DATA);
            if (data.tag != qel::kTagHandle) continue;
            run([&] {
                auto* handle =
                    static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
                fqReleaseHandle(machine, data.payload, vessa::kRegionKind);
                DisposeRgn(handle);
            });
        }
    }
};

} // namespace player_test
