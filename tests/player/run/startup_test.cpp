// The player's start-up around the kernel (with the kernel's run stood in for), its
// splash pictures, and the open dialog with its project filter.

#include <toolbox/alerts.h>
#include <toolbox/appearance.h>
#include <toolbox/gestalt.h>
#include <toolbox/input_script.h>
#include <toolbox/resources.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "../../../player/application/open_dialog.h"
#include "../../../player/application/project_files.h"
#include "../../../player/startup/player_startup.h"
#include "errors/error_texts.h"
#include "player_fixture.h"
#include "scratch_folder.h"
#include "splash/splash.h"

namespace harness {
namespace {

using Notes = std::vector<std::string>;

// A 4 × 3 green picture record, as the custom splash file holds it after its header.
std::string pictureRecord() {
    // Four bytes a pixel, red, green, blue, alpha, in rows without padding: pixel 5 lies at bytes
    // 20 to 23. Green and alpha at 0xFF make each of the twelve pixels opaque green.
    unsigned char rgba[4 * 3 * 4];
    for (int pixel = 0; pixel < 12; ++pixel) {
        rgba[pixel * 4] = 0;
        rgba[pixel * 4 + 1] = 0xFF;
        rgba[pixel * 4 + 2] = 0;
        rgba[pixel * 4 + 3] = 0xFF;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 3;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the bytes the image needs. The second call writes into a
    // string of that size and sets size to the bytes written, to which the string is then cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr);
    std::string png(size, '\0');
    png_image_write_to_memory(&image, png.data(), &size, 0, rgba, 0, nullptr);
    png.resize(size);
    PicHandle picture = nullptr;
    EXPECT_EQ(NewPictureFromPNG(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()),
                                &picture),
              noErr);
    // A handle points to a pointer to the bytes, so the first dereference gives the record's
    // start. The bytes are copied out before KillPicture frees them.
    std::string record(*reinterpret_cast<Handle>(picture), GetHandleSize(reinterpret_cast<Handle>(picture)));
    KillPicture(picture);
    return record;
}

// The Gestalt answers and the loaded splash outlive a test body. They are undone here and not at
// the end of each test, so that an ASSERT leaving the body early cannot carry them into the next
// test.
class PlayerStartup : public PlayerTest {
  protected:
    void TearDown() override {
        toolbox::gestalt::ResetAnswers();
        vessa::splash::UnloadSplash();
        PlayerTest::TearDown();
    }
    ScratchFolder folder;
};

struct StartCase {
    const char* name;
    SInt32 version;
    OSErr gestaltFailure;
    int32_t kernelResult;
    bool kernelRuns;
    int exitStatus;
};

// 0x05027FFF and 0x05028000 are neighbouring values, so the first and third rows pin the exact
// limit. The exit status and the alert are checked apart: a cancelled run must exit with 0, while
// the alert expected depends on the code in shown alone.
TEST_F(PlayerStartup, TheQuickTimeCheckAndTheKernelsResultDecideTheRunAndTheExitStatus) {
    const StartCase cases[] = {
        {"QuickTime 0x05027FFF is too old", 0x05027FFF, noErr, 0, false, 1},
        {"Gestalt fails", 0, gestaltUndefSelectorErr, 0, false, 1},
        {"QuickTime 0x05028000 runs", 0x05028000, noErr, 0, true, 0},
        {"the run fails", 0x05028000, noErr, qel::kRuntimeFailure, true, 1},
        {"the run is cancelled", 0x07008000, noErr, qel::kCancel, true, 0},
    };
    // Taken before the first run and compared after each one, so a run that registers with the
    // Appearance Manager and does not unregister fails in its own case.
    const int clients = toolbox::appearance::ClientCount();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        toolbox::gestalt::SetAnswer(gestaltQuickTimeVersion, c.version, c.gestaltFailure);
        toolbox::alerts::ClearRecordedAlerts();
        // The run opens and closes the program's resource file, the one the fixture opened.
        resources = OpenResFile(MainBundlePath() + "/Contents/Resources/Harness.resources");
        // A failing Gestalt call is expected to be reported just like an old version, with
        // kQuickTimeTooOld.
        const int32_t shown = c.kernelRuns ? c.kernelResult : player::kQuickTimeTooOld;
        char text[512];
        vessa::GetErrorString(shown, text, sizeof text);
        std::string bundle;
        const char* argv[] = {"player"};
        testing::internal::CaptureStderr();
        // The callback stands in for the kernel. It stores the path it is given, so a bundle still
        // empty afterwards means that the kernel was never started.
        const int status = player::RunPlayer(1, argv, [&](const std::string& path) {
            bundle = path;
            // The command line became the first Apple Event before the run.
            AEEventClass eventClass = 0;
            AEEventID eventID = 0;
            // Peeking leaves the event in the queue, where the check after the run expects to find
            // it.
            EXPECT_TRUE(toolbox::appleevents::PeekQueuedAppleEvent(&eventClass, &eventID));
            EXPECT_EQ(eventID, kAEOpenApplication);
            return c.kernelResult;
        });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.exitStatus);
        EXPECT_EQ(!bundle.empty(), c.kernelRuns);
        AppleEvent launch;
        // A run that stopped at the QuickTime check must have queued nothing. Popping also clears
        // the queue for the next case.
        EXPECT_EQ(toolbox::appleevents::PopQueuedAppleEvent(&launch) == noErr, c.kernelRuns);
        AEDisposeDesc(&launch);
        const auto alerts = toolbox::alerts::RecordedAlerts();
        if (shown == 0) {
            EXPECT_TRUE(alerts.empty());
            EXPECT_EQ(errors, "");
        } else {
            // An empty text would let the comparisons below pass without a message, and the count
            // has to be certain before alerts[0] is read.
            ASSERT_NE(text[0], 0);
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].type, kAlertStopAlert);
            EXPECT_EQ(alerts[0].message, text);
            EXPECT_EQ(errors, std::string("player: ") + text + " [" + std::to_string(shown) + "]\n");
        }
        EXPECT_EQ(toolbox::appearance::ClientCount(), clients) << "shut down as started";
    }
}

// What follows the last "." of the whole path, not of its last name, gives way to "pic". A path
// with no "." comes back unchanged, so the candidate is then the bundle's own path.
TEST_F(PlayerStartup, TheCustomPictureIsLookedForBesideTheBundle) {
    const std::pair<const char*, const char*> cases[] = {
        {"/shows/player/Player.app", "/shows/player/Player.pic"},
        {"/shows/my.player/Player", "/shows/my.pic"}, // the last "." lies in a folder's name
        {"/shows/player/Player", "/shows/player/Player"},
        {"Player.app", "Player.pic"},
    };
    for (auto [bundle, candidate] : cases)
        EXPECT_EQ(player::CustomPictureCandidate(bundle), candidate) << bundle;
}

// One content for the file beside the bundle, and whether it should become the custom picture.
struct SplashCase {
    const char* name;
    std::string bytes; // of Player.pic beside Player.app; absent when empty
    bool custom;
};

// Each refused file has a single thing wrong with it, so each check is met by a case of its own.
// Loading returns 0 throughout: a refused file is no error, and only SplashCustomPicture tells the
// cases apart.
TEST_F(PlayerStartup, ACustomSplashFileIsTakenOnlyWhenItChecksOut) {
    const std::string record = pictureRecord();
    // The record begins with a two-byte size, then the frame's top, left, bottom and right at two
    // bytes each. Byte 7 therefore belongs to the bottom and byte 1 to the size.
    std::string badFrame = record;
    badFrame[7] = 9; // the frame's bottom no longer matches the image
    std::string badSize = record;
    badSize[1] = static_cast<char>(badSize[1] + 1);
    // The last row keeps the record's first 10 bytes, which are the size (2) and the frame (4 ×
    // 2), so the bytes after them are no PNG.
    const SplashCase cases[] = {
        {"no file", "", false},
        {"a header of 512 bytes only", std::string(512, 'h'), false},
        {"shorter than its header", "short", false},
        {"header and picture", std::string(512, 'h') + record, true},
        {"a frame unlike the image", std::string(512, 'h') + badFrame, false},
        {"a size field unlike the record", std::string(512, 'h') + badSize, false},
        {"no image", std::string(512, 'h') + record.substr(0, 10) + "not a png", false},
    };
    for (const SplashCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without bytes must find no file. Removing a file that is not there is no error.
        std::filesystem::remove(folder.pathOf("Player.pic"));
        if (!c.bytes.empty()) folder.write("Player.pic", c.bytes);
        ASSERT_EQ(player::LoadPlayerSplash(folder.pathOf("Player.app")), 0);
        PicHandle picture = vessa::splash::SplashCustomPicture();
        EXPECT_EQ(picture != nullptr, c.custom);
        if (picture != nullptr) {
            Rect frame;
            EXPECT_EQ(QDGetPictureBounds(picture, &frame), noErr);
            EXPECT_EQ(frame.right, 4);
            EXPECT_EQ(frame.bottom, 3);
        }
        // Without this, a picture accepted in one case would still be loaded when the next begins.
        vessa::splash::UnloadSplash();
    }
}

// The fallback adds ".pic" to the resource file's full name, Show.resources.pic, where the name
// beside the bundle has its extension replaced. Opening the file here makes it the current
// resource file, ahead of the fixture's.
TEST_F(PlayerStartup, WithoutAFileBesideTheBundleTheOneBesideTheResourceFileIsTaken) {
    const ResFileRefNum file =
        OpenResFile(folder.write("Show.resources", "resource 'STR ' 1\n    string \"x\"\nend\n"));
    ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
    folder.write("Show.resources.pic", std::string(512, 'h') + pictureRecord());
    EXPECT_EQ(player::LoadPlayerSplash(folder.pathOf("nowhere/Player.app")), 0);
    EXPECT_NE(vessa::splash::SplashCustomPicture(), nullptr);
    vessa::splash::UnloadSplash();
    // A file beside the bundle comes first, even when it is no picture.
    folder.write("nowhere/Player.pic", "not a picture");
    // The good Show.resources.pic is still there, but the refused file beside the bundle ends the
    // search, so no custom picture is loaded.
    EXPECT_EQ(player::LoadPlayerSplash(folder.pathOf("nowhere/Player.app")), 0);
    EXPECT_EQ(vessa::splash::SplashCustomPicture(), nullptr);
    // The fixture closes only the file it opened itself.
    CloseResFile(file);
}

// A result of 0 accepts the file and 1 refuses it. The extension needs its ".": a file named just
// xp is refused, also when a folder's name holds one as in /a.b/xp, while .qp with nothing before
// the "." is accepted.
TEST_F(PlayerStartup, ProjectFilesAreXpAndQpInAnyCase) {
    const std::pair<const char*, int> cases[] = {
        {"/a/Show.xp", 0},     {"/a/Show.QP", 0}, {"/a/Show.XP", 0}, {"/a/Show.qpx", 1},
        {"/a/archive.qpx", 1}, {"/a/xp", 1},      {"/a.b/xp", 1},    {"/a/Show.", 1},
        {"/a/Show.x", 1},      {"/a/.qp", 0},     {"Show.qp", 0},    {"", 1},
    };
    for (auto [path, result] : cases)
        EXPECT_EQ(player::FilterExtension(path), result) << path;
}

TEST_F(PlayerStartup, TheOpenDialogShowsFoldersAndProjectFiles) {
    // The files really exist because the cases below turn their paths into FSRefs. The long folder
    // is 5 × 251 = 1255 bytes, so its two files show that the extension is still found at the end
    // of a path of more than 1024 bytes.
    const std::string show = folder.write("Show.XP", "x"), archive = folder.write("archive.qpx", "y");
    const std::string named = folder.write("xp", "z");
    const std::string deepShow = folder.write(longFolder() + "Show.qp", "x");
    const std::string deepArchive = folder.write(longFolder() + "archive.qpx", "y");
    // The name ends in an extension that would be refused for a file, so it is shown only because
    // it is a folder.
    std::filesystem::create_directories(folder.pathOf("Folder.txt"));
    struct Case {
        const char* name;
        DescType type;
        std::string path;
        bool isFolder;
        bool shown;
    };
    const Case cases[] = {
        {"project file", typeFSRef, show, false, true},
        {"other extension", typeFSRef, archive, false, false},
        {"file named xp", typeFSRef, named, false, false},
        {"project file under a long folder path", typeFSRef, deepShow, false, true},
        {"other extension under a long folder path", typeFSRef, deepArchive, false, false},
        {"folder", typeFSRef, folder.pathOf("Folder.txt"), true, true},
        {"not a file reference", typeUTF8Text, show, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc item;
        if (c.type == typeFSRef) {
            FSRef ref;
            ASSERT_EQ(toolbox::files::MakeRefFromPath(c.path, ref), noErr);
            ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &item), noErr);
        } else {
            ASSERT_EQ(AECreateDesc(c.type, c.path.data(), static_cast<Size>(c.path.size()), &item), noErr);
        }
        NavFileOrFolderInfo info;
        // The filter is told here whether the item is a folder, as the dialog would tell it.
        info.isFolder = c.isFolder;
        EXPECT_EQ(bool(player::NavFilterProc(&item, &info, nullptr, kNavFilteringBrowserList)), c.shown);
        AEDisposeDesc(&item);
    }
}

// Two dialogs are answered in the order queued: the file goes to DOOPEN, the cancel to OPENTHEN.
// Both must leave gRunningModalWindow at 0.
TEST_F(PlayerStartup, DoOpenOpensTheChosenProjectAndACancelIsSilent) {
    const std::string show = folder.write("Show.qp", "x");
    const char* home = std::getenv("HOME");
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", folder.root().c_str(), 1); // the dialog shows the home folder
    {
        toolbox::events::InputScript script;
        script.AnswerDialog({toolbox::events::DialogAnswer::Kind::File, 0, "Show.qp"})
            .AnswerDialog({toolbox::events::DialogAnswer::Kind::Cancel, 0, ""});
        // Kept in a root and not in a local, because a send may run the collector, which may move
        // the object.
        roots[3] = qel::fqCreate(machine, Q_COPENINGAPPLICATION);
        EXPECT_EQ(textOf(send(Q_DOOPEN, roots[3])), show);
        EXPECT_EQ(notes(), (Notes{"OPENFILE " + show}));
        EXPECT_EQ(player::gRunningModalWindow, 0);

        // The cancel unwinds the calling code without an error.
        applicationNotes().clear();
        // Set beforehand so that there is a value to check should the unwinding skip the
        // assignment. The run itself must still return 0.
        Value answer = gqVoid;
        EXPECT_EQ(run([&] { answer = qel::fqSend(machine, Q_OPENTHEN, roots[3]); }), 0);
        EXPECT_NE(textOf(answer), "after");
        EXPECT_EQ(notes(), Notes{});
        EXPECT_EQ(player::gRunningModalWindow, 0) << "closed again after the cancel";
    }
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
} // namespace harness
