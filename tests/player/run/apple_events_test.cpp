// The player's Apple Events and its project search through real events and sends: open
// application and documents, print, quit, the display configuration notice, and
// LOCATEPROJECT with the first event, the folder scan and its volumes.

#include <toolbox/display.h>
#include <toolbox/files.h>
#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../../../player/application/player_callbacks.h"
#include "errors/error_texts.h"
#include "player_fixture.h"
#include "scratch_folder.h"

namespace harness {
namespace {

using Notes = std::vector<std::string>;

// Fixture of the Apple Event tests. SetUp initializes the application object, so a test can act at
// once and then compare notes(), the messages the application received, in order. Events take two
// ways in: dispatch() and launch() queue an event and run its handler themselves, while
// queueLaunch() only queues it, because LOCATEPROJECT takes the first event from the queue on its
// own.
class PlayerAppleEvents : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        initialize();
    }
    void TearDown() override {
        // Runs here rather than in the tests because TearDown is also reached after a failed
        // ASSERT. A folder that still passed for an ISO 9660 volume would change the folder scan
        // of later tests.
        toolbox::files::EndVolumeStandIns();
        PlayerTest::TearDown();
    }
    // Queues event for this process (disposing it) and dispatches it; the handler's answer.
    static OSErr dispatch(AppleEvent& event) {
        // The result of AESend covers only the sending. With kAENoReply nothing comes back from
        // the handler, so its answer is taken from AEProcessAppleEvent below.
        EXPECT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
                  noErr);
        // AESend leaves the event with its creator, so it is disposed of here; a caller must not
        // use its event after dispatch().
        AEDisposeDesc(&event);
        return AEProcessAppleEvent(nullptr);
    }
    // The launch event of paths, queued for this process.
    static void queueLaunch(const std::vector<std::string>& paths) {
        AppleEvent event;
        // ASSERT is possible because this helper returns void, but it ends only the helper and not
        // the test that called it.
        ASSERT_EQ(toolbox::appleevents::MakeLaunchEvent(paths, &event), noErr);
        EXPECT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
                  noErr);
        AEDisposeDesc(&event);
    }
    // With no paths the event is open application; with paths it is open documents, which leads to
    // one OPENFILE for each path.
    static OSErr launch(const std::vector<std::string>& paths) {
        AppleEvent event;
        // EXPECT instead of ASSERT, since GoogleTest's fatal checks cannot be used in a function
        // that returns a value.
        EXPECT_EQ(toolbox::appleevents::MakeLaunchEvent(paths, &event), noErr);
        return dispatch(event);
    }
    // LOCATEPROJECT(path); answers what it raised.
    int32_t locate(const std::string& path) {
        // The path has a slot of its own, apart from the roots[1] of failIn(), so a failure
        // prepared before the search keeps its message name.
        roots[2] = string(path);
        return raised(Q_LOCATEPROJECT, application(), {roots[2]});
    }
    // Makes the application raise code when it receives message. The setting lasts over later
    // sends until Q_FAILMESSAGE is set back to gqVoid, which a test must do before it expects a
    // good run.
    void failIn(const char* message, int32_t code) {
        roots[1] = string(message);
        setField(Q_FAILMESSAGE, roots[1]);
        setField(Q_FAILCODE, qel::makeInteger(code));
    }
    ScratchFolder folder;
};

TEST_F(PlayerAppleEvents, OpenApplicationChecksThatEveryParameterWasRead) {
    EXPECT_EQ(launch({}), noErr);
    AppleEvent event;
    ASSERT_EQ(toolbox::appleevents::MakeLaunchEvent(std::vector<std::string>{}, &event), noErr);
    const SInt32 extra = 7;
    // No handler reads this parameter. The event must then be refused, although the same event
    // without it was answered with noErr just above.
    ASSERT_EQ(AEPutParamPtr(&event, MakeFourCharCode("xtra"), typeSInt32, &extra, sizeof extra), noErr);
    EXPECT_EQ(dispatch(event), errAEEventNotHandled);
    EXPECT_EQ(notes(), Notes{});
}

TEST_F(PlayerAppleEvents, OpenAndPrintDocumentsSendEachPathInListOrder) {
    // The list order is the reverse of the alphabetical order of the paths, so a handler that
    // sorted them would fail here.
    const std::string first = folder.write("b/Second.qp", "x"), second = folder.write("a/First.xp", "y");
    EXPECT_EQ(launch({first, second}), noErr);
    EXPECT_EQ(notes(), (Notes{"OPENFILE " + first, "OPENFILE " + second}));

    applicationNotes().clear();
    AppleEvent event;
    // This launch event is never sent. It only supplies the address of this process and a ready
    // document list for the print event built below.
    ASSERT_EQ(toolbox::appleevents::MakeLaunchEvent(std::vector<std::string>{first}, &event), noErr);
    AppleEvent print;
    AEAddressDesc self;
    ASSERT_EQ(AEGetAttributeDesc(&event, keyAddressAttr, typeWildCard, &self), noErr);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEPrintDocuments, &self, kAutoGenerateReturnID,
                                 kAnyTransactionID, &print),
              noErr);
    AEDesc list;
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeAEList, &list), noErr);
    // AEPutParamDesc copies the list into the print event, so the list, the address and the launch
    // event can be disposed of before the print event is sent.
    ASSERT_EQ(AEPutParamDesc(&print, keyDirectObject, &list), noErr);
    AEDisposeDesc(&list);
    AEDisposeDesc(&self);
    AEDisposeDesc(&event);
    EXPECT_EQ(dispatch(print), noErr);
    EXPECT_EQ(notes(), (Notes{"PRINTFILE " + first}));
}

TEST_F(PlayerAppleEvents, DocumentsUnderALongFolderPathAreSentWhole) {
    const std::string show = folder.write(longFolder() + "Show.qp", "x");
    // Guards the test itself: with a path of 1024 bytes or less the check below would pass without
    // proving anything about long paths.
    ASSERT_GT(show.size(), 1024u);
    EXPECT_EQ(launch({show}), noErr);
    EXPECT_EQ(notes(), (Notes{"OPENFILE " + show}));
}

TEST_F(PlayerAppleEvents, AFailingOpenFileAnswersItsCodeAndLeavesTheMachineClear) {
    const std::string show = folder.write("Show.qp", "x");
    // raised is the 32-bit code the application raises in OPENFILE; answered is the 16-bit OSErr
    // that must come out of the event's dispatch.
    struct Case {
        int32_t raised;
        OSErr answered;
    };
    // The answer is the low 16 bits read as a signed number: 0x00012345 gives 0x2345, and -43,
    // which is 0xFFFFFFD5, gives 0xFFD5 and so -43 again. Where these bits are all zero the answer
    // would read as noErr, so -10000 takes its place.
    const Case cases[] = {
        {qel::kReportedErrors, -10000}, // no low bits: never success
        {qel::kRuntimeFailure, 1},
        {-43, -43},
        {0x00012345, 0x2345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised);
        failIn("OPENFILE", c.raised);
        EXPECT_EQ(launch({show}), c.answered);
        // Once the handler has turned the error into its answer, none may stay on the machine, on
        // which the next case runs.
        EXPECT_EQ(machine->error, 0);
        // No report: the Apple Event Manager has the code.
        EXPECT_EQ(notes().back(), "OPENFILE " + show);
    }
    // A later good run still ends well.
    setField(Q_FAILMESSAGE, gqVoid);
    EXPECT_EQ(launch({show}), noErr);
    EXPECT_EQ(machine->error, 0);
}

TEST_F(PlayerAppleEvents, ResultsKeepTheLowBitsExceptWhenThatWouldBeSuccess) {
    // 0x20010000 is a failure whose low 16 bits are zero, so it becomes -10000, while 0x2000000F
    // keeps its 15. A code of 0 is a real success and stays noErr.
    const std::pair<int32_t, OSErr> cases[] = {
        {0, noErr},       {qel::kReportedErrors, -10000}, {0x20010000, -10000}, {-1708, -1708}, {12, 12},
        {0x2000000F, 15},
    };
    for (auto [code, result] : cases)
        EXPECT_EQ(player::appleEventResult(code), result) << code;
    // The failure without a code of its own has a text of its own.
    char text[256], other[256];
    vessa::GetErrorString(-10000, text, sizeof text);
    vessa::GetErrorString(-9999, other, sizeof other);
    EXPECT_NE(std::string(text), std::string(other));
    EXPECT_NE(std::string(text).find("(-10000)"), std::string::npos) << text;
}

TEST_F(PlayerAppleEvents, QuitIsCarriedOutAtOnceWithTheQuitStateUnchanged) {
    for (bool mouseDown : {false, true}) {
        applicationNotes().clear();
        player::gMouseDown = mouseDown;
        // Set to forced on purpose: in this state the menu's quit command sends QUIT. DOQUIT in
        // the notes therefore shows that the event does not go by the quit state, and the loop
        // shows that it does not wait for the mouse either.
        player::gQuitState = player::kQuitForced;
        AppleEvent quit;
        ASSERT_EQ(toolbox::appleevents::MakeQuitEvent(&quit), noErr);
        EXPECT_EQ(dispatch(quit), noErr);
        EXPECT_EQ(notes(), Notes{"DOQUIT"});
        EXPECT_EQ(player::gQuitState, player::kQuitForced);
    }
}

TEST_F(PlayerAppleEvents, DisplayChangeMovesWindowsOntoTheNewDisplayAndTellsTheWindowObject) {
    // A Rect is written top, left, bottom, right, so this screen is 1024 wide and 768 high.
    const Rect screen{0, 0, 768, 1024};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span<const Rect>(&screen, 1), 20), noErr);
    roots[3] = qel::fqCreate(machine, Q_CRECORDINGWINDOW);
    setField(Q_WINDOW, roots[3]);
    WindowRef window = nullptr;
    const Rect content{120, 100, 420, 500}; // 400 × 300, in the old display's lower part
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
    // The frame's insets, as the player's window keeps them.
    Rect structure{};
    // The insets are outer edge minus content edge, so top and left come out at zero or below,
    // bottom and right at zero or above. They are measured before the event, while the window
    // still has its first position.
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    player::gWindowAdjustment = Rect{static_cast<SInt16>(structure.top - content.top),
                                     static_cast<SInt16>(structure.left - content.left),
                                     static_cast<SInt16>(structure.bottom - content.bottom),
                                     static_cast<SInt16>(structure.right - content.right)};
    // 1024 × 768 below a 20-pixel menu bar becomes 512 × 384 (its menu bar too).
    const toolbox::appleevents::DisplayChange change{{Rect{0, 0, 768, 1024}, true},
                                                     {Rect{0, 0, 384, 512}, true}};
    AppleEvent event;
    // Only the notice is made; the screen keeps the size configured above. The new position must
    // therefore come from the two rectangles in the event.
    ASSERT_EQ(toolbox::appleevents::MakeDisplayConfigurationEvent({&change, 1}, &event), noErr);
    EXPECT_EQ(dispatch(event), noErr);
    Rect moved{};
    GetWindowBounds(window, kWindowContentRgn, &moved);
    // Old area (20, 0, 768, 1024) onto (20, 0, 384, 512): x halves, y maps 20..768 to 20..384.
    const Rect expected{static_cast<SInt16>(20 + (120 - 20) * 364 / 748), 50,
                        static_cast<SInt16>(20 + (420 - 20) * 364 / 748), 250};
    // Worked out: left 100 becomes 50 and right 500 becomes 250. Top is 20 + 100 * 364 / 748 = 68
    // and bottom 20 + 400 * 364 / 748 = 214, both cut to whole pixels.
    EXPECT_EQ(moved.left, expected.left);
    EXPECT_EQ(moved.right, expected.right);
    EXPECT_EQ(moved.top, expected.top);
    EXPECT_EQ(moved.bottom, expected.bottom);
    // The note holds the old width and height, then the new ones: ADJUST 400 300 200 146. The
    // height is the difference of the two mapped edges, 214 - 68; scaling 300 directly and cutting
    // would give 145.
    EXPECT_EQ(notes(), (Notes{"ADJUST 400 300 " + std::to_string(expected.right - expected.left) + " " +
                              std::to_string(expected.bottom - expected.top)}));
    DisposeWindow(window);
}

// The notice of a screen change the player made itself (its full-screen switch, which placed
// the window for the new screen already) moves nothing; the same change made by someone else
// still moves the window.
TEST_F(PlayerAppleEvents, DisplayChangeOfThePlayersOwnMovesNothing) {
    const Rect screen{0, 0, 768, 1024}, switched{0, 0, 200, 320};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span<const Rect>(&screen, 1), 20), noErr);
    roots[3] = qel::fqCreate(machine, Q_CRECORDINGWINDOW);
    setField(Q_WINDOW, roots[3]);
    WindowRef window = nullptr;
    const Rect content{0, 0, 215, 320}; // as the switch to a 320 × 200 screen placed it
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
    // The switch has to run inside this call, which is how the player knows the notice that
    // follows as its own.
    player::makeOwnScreenChange(
        [&] { toolbox::display::ConfigureScreens(std::span<const Rect>(&switched, 1), 0); });
    const toolbox::appleevents::DisplayChange change{{screen, true}, {switched, true}};
    // The order matters: the first notice uses up the player's own change, so the second, with the
    // very same rectangles, counts as someone else's.
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "the player's own change" : "someone else's");
        applicationNotes().clear();
        AppleEvent event;
        ASSERT_EQ(toolbox::appleevents::MakeDisplayConfigurationEvent({&change, 1}, &event), noErr);
        EXPECT_EQ(dispatch(event), noErr);
        Rect after{};
        GetWindowBounds(window, kWindowContentRgn, &after);
        // For the own change the window must stay and the notes be empty; for the other, the
        // window must have moved and a message been sent.
        EXPECT_EQ(EqualRect(&after, &content), own);
        EXPECT_EQ(notes().empty(), own);
    }
    DisposeWindow(window);
}

TEST_F(PlayerAppleEvents, LocateProjectOpensTheLaunchFilesAndSearchesNothingMore) {
    const std::string show = folder.write("DIR/Show.qp", "x"), other = folder.write("DIR/Other.xp", "y");
    // A project that the folder scan could find. It must not appear in the notes, since the files
    // of the launch event end the search.
    folder.write("DIR/Another.qp", "z");
    // Queued before the search starts, because LOCATEPROJECT waits until a first event arrives.
    queueLaunch({show});
    EXPECT_EQ(locate(folder.pathOf("DIR/anything")), 0);
    EXPECT_EQ(notes(), (Notes{"OPENFILE " + show, "HASPROJECT"}));

    applicationNotes().clear();
    setField(Q_PROJECTPATH, gqVoid);
    queueLaunch({other, show});
    EXPECT_EQ(locate(folder.pathOf("DIR/anything")), 0);
    EXPECT_EQ(notes(), (Notes{"OPENFILE " + other, "OPENFILE " + show, "HASPROJECT"}));
}

TEST_F(PlayerAppleEvents, LocateProjectWithoutFilesOpensTheProjectFileOfTheFolder) {
    // Near misses for the scan: a longer extension, a bare name without a dot, another file type,
    // and a folder with a project's extension. Show.XP is the one match, which also shows that the
    // case of the extension does not count.
    folder.write("DIR/archive.qpx", "a");
    folder.write("DIR/xp", "b");
    folder.write("DIR/notes.txt", "c");
    folder.write("DIR/Folder.qp/inside.txt", "d"); // a folder named like a project
    const std::string show = folder.write("DIR/Show.XP", "e");
    queueLaunch({});
    // Player.app is not created here. The path only tells the search which folder to scan.
    EXPECT_EQ(locate(folder.pathOf("DIR/Player.app")), 0);
    EXPECT_EQ(notes(), (Notes{"HASPROJECT", "OPENFILE " + show}));

    // Nothing to open: the search ends quietly.
    applicationNotes().clear();
    std::filesystem::remove(show);
    queueLaunch({});
    EXPECT_EQ(locate(folder.pathOf("DIR/Player.app")), 0);
    EXPECT_EQ(notes(), (Notes{"HASPROJECT"}));
}

TEST_F(PlayerAppleEvents, LocateProjectOpensAProjectWhosePathPassesTheArgumentLimit) {
    // The folder's path stays below the argument's 1024 bytes; the project's does not.
    std::string inside;
    // Each step adds a folder name of up to 200 bytes and its slash, keeping single names within
    // common file system limits. With length starting at 21 it goes 222, 423, 624, 825 and, with a
    // last name of 175, 1001. Player.app then makes an argument of 1011 bytes, below 1024, while
    // the project's 103 bytes make a path of 1104.
    for (std::size_t length = folder.root().size() + 1; length < 1000;) {
        const std::size_t name = std::min<std::size_t>(200, 1000 - length);
        inside += std::string(name, 'f') + "/";
        length += name + 1;
    }
    const std::string show = folder.write(inside + std::string(100, 's') + ".qp", "x");
    ASSERT_GT(show.size(), 1024u);
    queueLaunch({});
    EXPECT_EQ(locate(folder.pathOf(inside + "Player.app")), 0);
    EXPECT_EQ(notes(), (Notes{"HASPROJECT", "OPENFILE " + show}));
}

TEST_F(PlayerAppleEvents, AnAliasOpensItsTargetButNotOnACDROM) {
    const std::string target = folder.write("elsewhere/Real.qp", "x");
    std::filesystem::create_directories(folder.pathOf("DIR"));
    // The target lies outside DIR, so the path in the note tells whether the link was resolved or
    // opened as it stands.
    std::filesystem::create_symlink(target, folder.pathOf("DIR/Link.qp"));
    queueLaunch({});
    EXPECT_EQ(locate(folder.pathOf("DIR/Player.app")), 0);
    EXPECT_EQ(notes(), (Notes{"HASPROJECT", "OPENFILE " + target}));

    // On an ISO 9660 volume the folder is listed, not walked through the catalog: the link
    // is opened by its own path.
    ASSERT_EQ(toolbox::files::StandInVolume(folder.pathOf("DIR"), kFSIDISO9660), noErr);
    applicationNotes().clear();
    // Clears the project path left by the first search, so that the second again starts without a
    // project.
    setField(Q_PROJECTPATH, gqVoid);
    queueLaunch({});
    EXPECT_EQ(locate(folder.pathOf("DIR/Player.app")), 0);
    EXPECT_EQ(notes(), (Notes{"HASPROJECT", "OPENFILE " + folder.pathOf("DIR/Link.qp")}));
}

TEST_F(PlayerAppleEvents, LocateProjectFailures) {
    // A failing open documents handler fails the search with its answer.
    const std::string show = folder.write("DIR/Show.qp", "x");
    failIn("OPENFILE", -43);
    queueLaunch({show});
    // The code comes back as the handler answered it, neither replaced by a general failure nor
    // passed over in favor of a scan.
    EXPECT_EQ(locate(show), -43);
    setField(Q_FAILMESSAGE, gqVoid);
    // HASPROJECT must answer a BOOLEAN.
    setField(Q_PROJECTPATH, gqVoid);
    failIn("HASPROJECT", qel::kRuntimeFailure);
    queueLaunch({});
    EXPECT_EQ(locate(show), qel::kRuntimeFailure);
    setField(Q_FAILMESSAGE, gqVoid);
    // A path of 1024 bytes or more.
    queueLaunch({});
    // The path has 1101 bytes with its slash, well over the limit.
    EXPECT_EQ(locate("/" + std::string(1100, 'a')), qel::kRuntimeFailure);
    // An ISO 9660 folder that cannot be listed.
    ASSERT_EQ(toolbox::files::StandInVolume(folder.pathOf("DIR"), kFSIDISO9660), noErr);
    // Without the read permission the names in the folder cannot be listed, though the folder can
    // still be entered.
    std::filesystem::permissions(folder.pathOf("DIR"),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
    queueLaunch({});
    // The result is kept and checked only after the permissions are restored, so that a failed
    // check cannot leave the folder unreadable.
    const int32_t unlisted = locate(folder.pathOf("DIR/Player.app"));
    std::filesystem::permissions(folder.pathOf("DIR"), std::filesystem::perms::owner_all);
    if (geteuid() != 0) { // root reads any folder
        EXPECT_EQ(unlisted, qel::kOutOfMemory);
    }
}

TEST_F(PlayerAppleEvents, LocateProjectWaitsForTheFirstEventUntilAnotherThreadSendsIt) {
    const std::string show = folder.write("Show.qp", "x");
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sent = true;
        queueLaunch({show});
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(locate(show), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Must come before the test ends: the thread uses show and sent by reference, and destroying a
    // std::thread that was not joined ends the program.
    sender.join();
    EXPECT_TRUE(sent.load());
    // Less than the 200 ms of the sender, because start is taken after the thread was created and
    // part of its sleep may already be over.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_EQ(notes(), (Notes{"OPENFILE " + show, "HASPROJECT"}));
}

} // namespace
} // namespace harness
