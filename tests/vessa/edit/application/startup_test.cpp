// The authoring program's start-up around the kernel, with the kernel's run stood in for:
// the system and QuickTime checks, the first Apple Event, the alert and the exit status.
// (A missing splash picture is checked on the program itself: editor_failures_check.cmake.)

#include <toolbox/alerts.h>
#include <toolbox/appearance.h>
#include <toolbox/gestalt.h>
#include <toolbox/input_script.h>

#include "../../../../editor/startup/editor_startup.h"
#include "edit_fixture.h"
#include "errors/error_texts.h"
#include "splash/splash.h"

namespace harness {
namespace {

class EditStartup : public EditTest {
  protected:
    void TearDown() override {
        toolbox::gestalt::ResetAnswers();
        vessa::splash::UnloadSplash();
        EditTest::TearDown();
    }
};

struct StartCase {
    const char* name;
    OSType selector;
    SInt32 version;
    OSErr failure;
    int32_t kernelResult;
    bool kernelRuns;
    int32_t shown; // the code alerted, 0 for none
    int exitStatus;
};

TEST_F(EditStartup, TheChecksAndTheKernelsResultDecideTheRunAndTheExitStatus) {
    const StartCase cases[] = {
        {"Gestalt fails for 'sysv'", gestaltSystemVersion, 0, gestaltUndefSelectorErr, 0, false, 0x2000000A,
         1},
        {"system 0x85F is too old", gestaltSystemVersion, 0x85F, noErr, 0, false, 0x2000000A, 1},
        {"system 0x860 runs", gestaltSystemVersion, 0x860, noErr, 0, true, 0, 0},
        {"QuickTime 0x05007FFF is too old", gestaltQuickTimeVersion, 0x05007FFF, noErr, 0, false, 0x2000000B,
         1},
        {"QuickTime 0x05008000 runs", gestaltQuickTimeVersion, 0x05008000, noErr, 0, true, 0, 0},
        {"the run fails", gestaltQuickTimeVersion, 0x05008000, noErr, qel::kRuntimeFailure, true,
         qel::kRuntimeFailure, 1},
    };
    const int clients = toolbox::appearance::ClientCount();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        toolbox::gestalt::ResetAnswers();
        toolbox::gestalt::SetAnswer(c.selector, c.version, c.failure);
        toolbox::alerts::ClearRecordedAlerts();
        // The run opens and closes the program's resource file, the one the fixture opened.
        resources = OpenResFile(MainBundlePath() + "/Contents/Resources/Harness.resources");
        char text[512] = {};
        if (c.shown != 0) vessa::GetErrorString(c.shown, text, sizeof text);
        bool ran = false;
        const char* argv[] = {"editor"};
        // The splash waits out its minimum time on the script's virtual clock.
        toolbox::events::InputScript script;
        script.EndAt(5);
        testing::internal::CaptureStderr();
        const int status = editor::RunEditor(1, argv, [&](const std::string&) {
            ran = true;
            // The command line became the first Apple Event before the run.
            AEEventClass eventClass = 0;
            AEEventID eventID = 0;
            EXPECT_TRUE(toolbox::appleevents::PeekQueuedAppleEvent(&eventClass, &eventID));
            EXPECT_EQ(eventID, kAEOpenApplication);
            EXPECT_NE(vessa::splash::SplashDialog(), nullptr) << "the splash is up";
            return c.kernelResult;
        });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.exitStatus);
        EXPECT_EQ(ran, c.kernelRuns);
        AppleEvent launch;
        EXPECT_EQ(toolbox::appleevents::PopQueuedAppleEvent(&launch) == noErr, c.kernelRuns);
        AEDisposeDesc(&launch);
        const auto alerts = toolbox::alerts::RecordedAlerts();
        if (c.shown == 0) {
            EXPECT_TRUE(alerts.empty());
            EXPECT_EQ(errors, "");
        } else {
            ASSERT_NE(text[0], 0);
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].type, kAlertStopAlert);
            EXPECT_EQ(alerts[0].message, text);
            EXPECT_EQ(errors, std::string("editor: ") + text + " [" + std::to_string(c.shown) + "]\n");
        }
        EXPECT_EQ(vessa::splash::SplashDialog(), nullptr) << "the splash is gone";
        EXPECT_EQ(toolbox::appearance::ClientCount(), clients) << "shut down as started";
    }
}

} // namespace
} // namespace harness
