// The events this process sends itself: the command line's launch event, quit, and the
// display configuration notice, read back the way their handlers read them.
#include "../resources/resource_fixture.h"
#include "appleevent_support.h"

#include <filesystem>

namespace {

using aetest::Owned;

// What an open documents handler reads: the paths of its list in order, after the check
// that every parameter was read.
struct Opened {
    // Stays 0 when no handler ran, so a comparison with a real event ID fails.
    AEEventID eventID = 0;
    std::vector<std::string> paths;
    // Holds the result of asking for a missed keyword: errAEDescNotFound is the good answer, since
    // it says no parameter was left unread.
    OSErr check = noErr;
};

// Fills the Opened that refcon points to. A failed list or path read returns its status, which the
// Launch helper sees as the result of AEProcessAppleEvent.
OSErr ReadLaunch(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    Opened& opened = *static_cast<Opened*>(refcon);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &opened.eventID, 4, nullptr);
    Owned list;
    if (opened.eventID == kAEOpenDocuments) {
        // Reading the direct object also marks it as read, so this must come before the missed
        // keyword check below.
        if (OSErr status = AEGetParamDesc(event, keyDirectObject, typeAEList, list.get()); status != noErr)
            return status;
    }
    AEKeyword missed;
    opened.check = AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, nullptr, &missed, 4, nullptr);
    // An open application event has no list, so the count stays 0 and the loop is skipped.
    long count = 0;
    if (opened.eventID == kAEOpenDocuments) AECountItems(list.get(), &count);
    // Apple event lists count from 1, so the last index is count itself.
    for (long index = 1; index <= count; ++index) {
        FSRef ref;
        if (OSErr status =
                AEGetNthPtr(list.get(), index, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr))
            return status;
        UInt8 path[1024];
        if (OSStatus status = FSRefMakePath(&ref, path, sizeof path)) return static_cast<OSErr>(status);
        opened.paths.emplace_back(reinterpret_cast<char*>(path));
    }
    return noErr;
}

// Queues the launch event of paths and runs the handler on it.
Opened Launch(const std::vector<std::string>& paths,
              std::vector<toolbox::appleevents::RefusedPath>* refused) {
    Opened opened;
    // An event left over from an earlier test would otherwise be the one that AEProcessAppleEvent
    // takes.
    aetest::DrainQueue();
    // The wildcard ID lets one handler receive both open documents and open application, and the
    // refcon is a local, so the handler must be removed before this function returns.
    EXPECT_EQ(AEInstallEventHandler(kCoreEventClass, typeWildCard, &ReadLaunch, &opened, false), noErr);
    Owned event;
    EXPECT_EQ(toolbox::appleevents::MakeLaunchEvent(paths, event.get(), refused), noErr);
    EXPECT_EQ(
        AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        noErr);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), noErr);
    AERemoveEventHandler(kCoreEventClass, typeWildCard, &ReadLaunch, false);
    return opened;
}

TEST(LaunchEvent, PathsGiveOneOpenDocumentsInOrder) {
    resource_test::ScratchFolder folder;
    // The canonical form has links and dot segments resolved, so the text can be compared with
    // what FSRefMakePath gives.
    std::string second = std::filesystem::canonical(folder.Write("b/second show.qp", "x")).string();
    std::string first = std::filesystem::canonical(folder.Write("a.xp", "x")).string();
    std::filesystem::path before = std::filesystem::current_path();
    // The relative paths below start from folder b: "../b/../a.xp" leads up to a.xp beside b, and
    // "second show.qp" is in b itself.
    std::filesystem::current_path(folder.PathOf("b"));
    std::vector<toolbox::appleevents::RefusedPath> refused;
    Opened opened = Launch({"../b/../a.xp", "second show.qp", "gone.xp"}, &refused);
    // Restored before the checks, so that a failed one cannot leave later tests in the scratch
    // folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(opened.eventID, kAEOpenDocuments);
    // The order is that of the arguments, with the missing file left out and not ending the list.
    EXPECT_EQ(opened.paths, (std::vector<std::string>{first, second}));
    EXPECT_EQ(opened.check, errAEDescNotFound);
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].path, "gone.xp");
    EXPECT_EQ(refused[0].status, fnfErr);
}

TEST(LaunchEvent, NoUsablePathGivesOpenApplication) {
    // No paths at all and only a missing path must end alike. The null passed for refused shows
    // that a caller may ignore the refusals.
    for (const std::vector<std::string>& paths :
         {std::vector<std::string>{}, std::vector<std::string>{"/no/such"}}) {
        Opened opened = Launch(paths, nullptr);
        EXPECT_EQ(opened.eventID, kAEOpenApplication);
        EXPECT_TRUE(opened.paths.empty());
        EXPECT_EQ(opened.check, errAEDescNotFound);
    }
}

TEST(SelfEvents, QuitIsAddressedToThisProcess) {
    Owned quit;
    ASSERT_EQ(toolbox::appleevents::MakeQuitEvent(quit.get()), noErr);
    AEEventID id = 0;
    ProcessSerialNumber target;
    AEGetAttributePtr(quit.get(), keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
    AEGetAttributePtr(quit.get(), keyAddressAttr, typeProcessSerialNumber, nullptr, &target, sizeof target,
                      nullptr);
    EXPECT_EQ(id, kAEQuitApplication);
    EXPECT_EQ(toolbox::processes::Identify(target), toolbox::processes::KnownProcess::Current);
    // Starts at -1 so that a call which writes nothing cannot pass for a count of 0.
    long count = -1;
    // Counting an event's items counts its parameters. The ID and address read above are
    // attributes and don't add to it.
    AECountItems(quit.get(), &count);
    EXPECT_EQ(count, 0);
}

TEST(SelfEvents, DisplayConfigurationHoldsBeforeAndAfterRecords) {
    using toolbox::appleevents::DisplayChange;
    // Rects are top, left, bottom, right. The main screen grows from 1024 × 768 to 1920 × 1080,
    // and the 800 × 600 second screen moves its left edge from 1024 to 1920 to stay beside it.
    const DisplayChange changes[] = {{{Rect{0, 0, 768, 1024}, true}, {Rect{0, 0, 1080, 1920}, true}},
                                     {{Rect{0, 1024, 600, 1824}, false}, {Rect{0, 1920, 600, 2720}, false}}};
    Owned event, displays;
    ASSERT_EQ(toolbox::appleevents::MakeDisplayConfigurationEvent(changes, event.get()), noErr);
    ASSERT_EQ(AEGetParamDesc(event.get(), keyDisplayList, typeAEList, displays.get()), noErr);
    long count = 0;
    AECountItems(displays.get(), &count);
    ASSERT_EQ(count, 2);
    for (long display = 1; display <= count; ++display) {
        Owned pair;
        ASSERT_EQ(AEGetNthDesc(displays.get(), display, typeWildCard, nullptr, pair.get()), noErr);
        // Item 1 of each pair is the before record and item 2 the after record, so which - 1 picks
        // the expected state.
        const toolbox::appleevents::DisplayState* states[] = {&changes[display - 1].before,
                                                              &changes[display - 1].after};
        for (long which = 1; which <= 2; ++which) {
            Owned record;
            ASSERT_EQ(AEGetNthDesc(pair.get(), which, typeWildCard, nullptr, record.get()), noErr);
            Rect bounds;
            SInt16 flags = -1;
            Size size = 0;
            ASSERT_EQ(AEGetKeyPtr(record.get(), keyDeviceRect, typeQDRectangle, nullptr, &bounds,
                                  sizeof bounds, &size),
                      noErr);
            // A Rect is four 16-bit integers, hence 8 bytes.
            EXPECT_EQ(size, 8);
            ASSERT_EQ(AEGetKeyPtr(record.get(), keyDeviceFlags, typeSInt16, nullptr, &flags, 2, nullptr),
                      noErr);
            const toolbox::appleevents::DisplayState& state = *states[which - 1];
            EXPECT_EQ(bounds.right, state.bounds.right);
            EXPECT_EQ(bounds.bottom, state.bounds.bottom);
            EXPECT_EQ(bounds.left, state.bounds.left);
            // Only the main screen bit is compared; other flags may be set freely.
            EXPECT_EQ(flags & kDeviceFlagMainScreen, state.mainScreen ? kDeviceFlagMainScreen : 0);
        }
    }
}

} // namespace
