// The authoring program's Apple Events as the system makes them: open documents, the
// parameter check, a failing open, quit, and the display configuration notice.

#include <toolbox/display.h>
#include <toolbox/files.h>
#include <toolbox/input_script.h>
#include <toolbox/windows.h>

#include "edit_fixture.h"
#include "scratch_folder.h"

namespace harness {
namespace {

class EditAppleEvents : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        setUpProgram();
    }
    // Queues event for this process (disposing it) and dispatches it; the handler's answer.
    static OSErr dispatch(AppleEvent& event) {
        EXPECT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
                  noErr);
        AEDisposeDesc(&event);
        return AEProcessAppleEvent(nullptr);
    }
    static AppleEvent openEvent(const std::vector<std::string>& paths) {
        AppleEvent event;
        EXPECT_EQ(toolbox::appleevents::MakeLaunchEvent(paths, &event), noErr);
        return event;
    }
    // The path gFileDialogLocation names ("" when it is no file reference).
    static std::string location() {
        if (editor::gFileDialogLocation.descriptorType != typeFSRef) return "";
        FSRef file;
        EXPECT_EQ(AEGetDescData(&editor::gFileDialogLocation, &file, sizeof file), noErr);
        std::string path;
        EXPECT_EQ(toolbox::files::PathFromRef(file, path), noErr);
        return path;
    }
    ScratchFolder folder;
};

TEST_F(EditAppleEvents, OpenDocumentsOpensEachAndTheFileDialogsStartBesideTheLast) {
    const std::string first = folder.write("b/One.qp", "x"), second = folder.write("a/Two.xp", "y");
    EXPECT_EQ(editor::gFileDialogLocation.descriptorType, typeNull);
    AppleEvent event = openEvent({first, second});
    EXPECT_EQ(dispatch(event), noErr);
    EXPECT_EQ(notes(), (Notes{"OPENFILE " + first, "OPENFILE " + second}));
    EXPECT_EQ(location(), second);
}

TEST_F(EditAppleEvents, AnUnreadParameterOpensNothing) {
    const std::string file = folder.write("One.qp", "x");
    AppleEvent event = openEvent({file});
    const SInt32 extra = 7;
    ASSERT_EQ(AEPutParamPtr(&event, MakeFourCharCode("xtra"), typeSInt32, &extra, sizeof extra), noErr);
    EXPECT_EQ(dispatch(event), errAEEventNotHandled);
    EXPECT_EQ(notes(), Notes{});
    EXPECT_EQ(editor::gFileDialogLocation.descriptorType, typeNull);
}

// A raise ends the walk and answers its low 16 bits; a code whose low 16 bits are 0 never
// answers success. The document list is released either way.
TEST_F(EditAppleEvents, AFailingOpenAnswersItsCodeAndReleasesTheList) {
    const std::string first = folder.write("One.qp", "x"), second = folder.write("Two.qp", "y");
    const std::pair<int32_t, OSErr> cases[] = {{-43, -43}, {0x20000000, -10000}, {0x2000FFFF, -1}};
    for (auto [code, answer] : cases) {
        SCOPED_TRACE(code);
        setField(global(Q_GAPPLICATION), Q_FAILCODE, integer(code));
        editNotes().clear();
        AppleEvent event = openEvent({first, second});
        const std::size_t live = toolbox::appleevents::LiveDescriptorCount();
        EXPECT_EQ(dispatch(event), answer);
        EXPECT_EQ(notes(), Notes{"OPENFILE " + first}) << "the second is not opened";
        EXPECT_EQ(toolbox::appleevents::LiveDescriptorCount(), live - 1) << "only the event itself went";
        EXPECT_EQ(machine->error, 0);
    }
}

TEST_F(EditAppleEvents, QuitAsksTheApplication) {
    AppleEvent event;
    ASSERT_EQ(toolbox::appleevents::MakeQuitEvent(&event), noErr);
    EXPECT_EQ(dispatch(event), noErr);
    EXPECT_EQ(notes(), Notes{"DOQUIT"});
    // Its QUIT left the event loop before any ran: the next loop takes that and ends.
    toolbox::events::InputScript script;
    RunApplicationEventLoop();
}

// A window on a display that changed is mapped onto the display's new usable area and told
// its old and new structure sizes; a change that meets no window sends nothing.
TEST_F(EditAppleEvents, AScreenChangeMovesTheWindowsOnItInProportion) {
    const std::vector<Rect> saved = toolbox::display::ScreenRects();
    const SInt16 savedBar = GetMBarHeight();
    const Rect screens[] = {{0, 0, 768, 1024}, {0, 1024, 768, 2048}};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(screens), 20), noErr);
    const Rect content{120, 100, 320, 400};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &window), noErr);
    SetWRefCon(window, reinterpret_cast<SRefCon>(5));
    Rect before{};
    GetWindowBounds(window, kWindowStructureRgn, &before);

    using toolbox::appleevents::DisplayChange;
    const DisplayChange elsewhere[] = {{{screens[1], false}, {{0, 1024, 384, 1536}, false}}};
    AppleEvent event;
    ASSERT_EQ(toolbox::appleevents::MakeDisplayConfigurationEvent(elsewhere, &event), noErr);
    EXPECT_EQ(dispatch(event), noErr);
    EXPECT_EQ(notes(), Notes{});

    const DisplayChange doubled[] = {{{screens[0], true}, {{0, 0, 1516, 2048}, true}}};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&doubled[0].after.bounds, 1), 20), noErr);
    ASSERT_EQ(toolbox::appleevents::MakeDisplayConfigurationEvent(doubled, &event), noErr);
    EXPECT_EQ(dispatch(event), noErr);
    Rect after{};
    GetWindowBounds(window, kWindowStructureRgn, &after);
    // Below the 20-pixel bar, 748 rows became 1496 and 1024 columns 2048: twice the size.
    EXPECT_EQ(after.left, before.left * 2);
    EXPECT_EQ(after.top - 20, (before.top - 20) * 2);
    EXPECT_EQ(after.right - after.left, (before.right - before.left) * 2);
    EXPECT_EQ(after.bottom - after.top, (before.bottom - before.top) * 2);
    EXPECT_EQ(notes(), (Notes{"DISPATCHWINDOW 5 ADJUST " + std::to_string(before.right - before.left) + " " +
                              std::to_string(before.bottom - before.top) + " " +
                              std::to_string(after.right - after.left) + " " +
                              std::to_string(after.bottom - after.top)}));
    DisposeWindow(window);
    toolbox::display::ConfigureScreens(saved, savedBar);
}

} // namespace
} // namespace harness
