// Apple Events in the event loops: the launch event is there before anything waits, the
// classic calls answer it as a high-level event, the Carbon loop hands each to its handler,
// SIGTERM arrives as one quit, and screen changes as display configuration notices.
#include "../appleevents/appleevent_support.h"
#include "../resources/resource_fixture.h"
#include "event_support.h"

#include <toolbox/fullscreen.h>
#include <toolbox/launch_events.h>

#include <csignal>
#include <filesystem>

using namespace test;
using aetest::Owned;
using toolbox::events::InputScript;

namespace {

class AppleEventLoop : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        aetest::DrainQueue();
    }
    void TearDown() override {
        aetest::DrainQueue();
        EventTest::TearDown();
    }
};

// What the core-class handler of a test saw.
struct Received {
    std::vector<AEEventID> events;
    std::vector<std::string> paths;  // of each 'odoc', in order
    std::vector<Rect> before, after; // of each 'cnfg' entry
    std::vector<SInt16> flagsBefore; // 'dddf' of each entry's first record
    bool quitLoop = false;           // a 'quit' ends the Carbon loop
};

// Reads one display record of a 'cnfg' entry.
void ReadDisplay(const AEDescList* entry, long index, Rect& bounds, SInt16& flags) {
    Owned record;
    ASSERT_EQ(AEGetNthDesc(entry, index, typeAERecord, nullptr, record.get()), noErr);
    ASSERT_EQ(
        AEGetKeyPtr(record.get(), keyDeviceRect, typeQDRectangle, nullptr, &bounds, sizeof bounds, nullptr),
        noErr);
    ASSERT_EQ(AEGetKeyPtr(record.get(), keyDeviceFlags, typeSInt16, nullptr, &flags, sizeof flags, nullptr),
              noErr);
}

// The handler of the core class: notes the event and reads what it carries.
OSErr Receive(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    Received& received = *static_cast<Received*>(refcon);
    AEEventID eventID = 0;
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
    received.events.push_back(eventID);
    if (eventID == kAEOpenDocuments) {
        Owned list;
        AEGetParamDesc(event, keyDirectObject, typeAEList, list.get());
        long count = 0;
        AECountItems(list.get(), &count);
        for (long index = 1; index <= count; ++index) {
            FSRef ref;
            AEGetNthPtr(list.get(), index, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr);
            received.paths.push_back(aetest::PathOfRef(ref));
        }
    } else if (eventID == kAEDisplayConfigurationNotice) {
        Owned displays;
        AEGetParamDesc(event, keyDisplayList, typeAEList, displays.get());
        long count = 0;
        AECountItems(displays.get(), &count);
        for (long index = 1; index <= count; ++index) {
            Owned entry;
            AEGetNthDesc(displays.get(), index, typeAEList, nullptr, entry.get());
            Rect before, after;
            SInt16 flagsBefore = 0, flagsAfter = 0;
            ReadDisplay(entry.get(), 1, before, flagsBefore);
            ReadDisplay(entry.get(), 2, after, flagsAfter);
            received.before.push_back(before);
            received.after.push_back(after);
            received.flagsBefore.push_back(flagsBefore);
        }
    } else if (eventID == kAEQuitApplication && received.quitLoop) {
        QuitApplicationEventLoop();
    }
    return noErr;
}

// The core-class handler installed for a scope.
struct ScopedCoreHandler {
    explicit ScopedCoreHandler(Received& received) {
        EXPECT_EQ(AEInstallEventHandler(kCoreEventClass, typeWildCard, &Receive, &received, false), noErr);
    }
    ~ScopedCoreHandler() { AERemoveEventHandler(kCoreEventClass, typeWildCard, &Receive, false); }
};

} // namespace

// Posted before anything waits, the launch event is the first high-level event: two paths give
// one 'odoc' read back in order, no path one 'oapp'.
TEST_F(AppleEventLoop, LaunchEventComesFirst) {
    resource_test::ScratchFolder folder;
    std::string first = std::filesystem::canonical(folder.Write("First.xp", "x")).string();
    std::string second = std::filesystem::canonical(folder.Write("Second.qp", "x")).string();
    Received received;
    ScopedCoreHandler handler(received);
    const char* withPaths[] = {"player", first.c_str(), second.c_str()};
    ASSERT_EQ(toolbox::events::PostLaunchEvent(3, withPaths), noErr);
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &event));
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_EQ(event.message, kCoreEventClass);
    EXPECT_EQ(UInt32(UInt16(event.where.v)) << 16 | UInt16(event.where.h), kAEOpenDocuments);
    ASSERT_EQ(AEProcessAppleEvent(&event), noErr);
    EXPECT_EQ(received.paths, (std::vector<std::string>{first, second}));
    EXPECT_FALSE(GetNextEvent(highLevelEventMask, &event));

    const char* alone[] = {"player"};
    ASSERT_EQ(toolbox::events::PostLaunchEvent(1, alone), noErr);
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &event));
    ASSERT_EQ(AEProcessAppleEvent(&event), noErr);
    EXPECT_EQ(received.events, (std::vector<AEEventID>{kAEOpenDocuments, kAEOpenApplication}));
}

// SIGTERM, twice before the loop runs, is one 'quit', which the Carbon loop hands to its handler.
TEST_F(AppleEventLoop, TerminationIsOneQuit) {
    InputScript script;
    script.EndAt(1);
    Received received;
    received.quitLoop = true;
    ScopedCoreHandler handler(received);
    ASSERT_EQ(toolbox::events::InstallTerminationHandler(), noErr);
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    RunApplicationEventLoop();
    EXPECT_EQ(received.events, (std::vector<AEEventID>{kAEQuitApplication}));
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
}

// A screen change, scripted or by full screen, is a 'cnfg' with the screen before and after.
TEST_F(AppleEventLoop, ScreenChangesPostDisplayNotices) {
    const Rect screens[] = {{0, 0, 768, 1024}};
    ASSERT_EQ(toolbox::display::ConfigureScreens(screens, 22), noErr);
    InputScript script;
    script.ChangeScreens(0.1, {Rect{0, 0, 600, 800}, Rect{0, 800, 480, 1440}}, 22).EndAt(1);
    Received received;
    ScopedCoreHandler handler(received);
    Ptr fullScreen = nullptr;
    ScopedTimer switchSize(0.2, 0, [&] {
        SInt16 width = 640, height = 480;
        BeginFullScreen(&fullScreen, nullptr, &width, &height, nullptr, nullptr, fullScreenAllowEvents);
    });
    ScopedTimer stop(0.3, 0, [] { QuitApplicationEventLoop(); });
    RunApplicationEventLoop();
    EndFullScreen(fullScreen, 0);
    ASSERT_EQ(received.events,
              (std::vector<AEEventID>{kAEDisplayConfigurationNotice, kAEDisplayConfigurationNotice}));
    ASSERT_EQ(received.before.size(), 3u)
        << "the main screen changed and a second one came, then full screen";
    EXPECT_TRUE(Same(received.before[0], Rect{0, 0, 768, 1024}));
    EXPECT_TRUE(Same(received.after[0], Rect{0, 0, 600, 800}));
    EXPECT_EQ(received.flagsBefore[0], kDeviceFlagMainScreen);
    EXPECT_TRUE(Same(received.after[1], Rect{0, 800, 480, 1440}));
    EXPECT_EQ(received.flagsBefore[1], 0);
    EXPECT_TRUE(Same(received.before[2], Rect{0, 0, 600, 800}));
    EXPECT_TRUE(Same(received.after[2], Rect{0, 0, 480, 640}));
    const Rect restored[] = {{0, 0, 768, 1024}};
    toolbox::display::ConfigureScreens(restored, 22);
}
