// The file chooser a person uses under the sdl backend, driven here by scripted keys and
// clicks on the headless desktop: moving through the list, entering folders, double
// clicks, the buttons, typing a name to save as, and what it draws.
#include "../events/event_support.h"
#include "../resources/resource_fixture.h"

#include "navigation/file_chooser.h"

#include <toolbox/quickdraw.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <filesystem>

using namespace test;
using toolbox::events::InputScript;
using toolbox::navigation::ChooserRequest;
using toolbox::navigation::FolderEntry;

namespace {

namespace fs = std::filesystem;

// The chooser's content is 460 × 330, centred across and a third of the way down a
// 1024 × 768 screen: its top-left is (282, 146). List rows are 18 pixels from local v 31.
Point RowPoint(int row) {
    return At(282 + 50, static_cast<SInt16>(146 + 31 + row * 18 + 9));
}

class FileChooser : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        const Rect screens[] = {{0, 0, 768, 1024}};
        ASSERT_EQ(toolbox::display::ConfigureScreens(screens, 22), noErr);
        for (const char* name : {"a.xp", "b.qp", "c.txt", "sub/inner.xp", ".hidden"})
            folder.Write(name, "x");
        root = fs::canonical(folder.PathOf(""));
    }
    // A request on the folder whose listing refuses text files and counts what it listed.
    ChooserRequest Request(bool save = false) {
        ChooserRequest request;
        request.folder = root;
        request.save = save;
        request.title = save ? "Save" : "Open";
        request.list = [this](const fs::path& shown) {
            std::vector<FolderEntry> entries;
            for (const auto& item : fs::directory_iterator(shown)) {
                entries.push_back(
                    FolderEntry{item.path(), item.is_directory(), item.path().extension() != ".txt"});
                listed.push_back(item.path().filename().string());
            }
            std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.path < b.path; });
            return entries;
        };
        return request;
    }

    resource_test::ScratchFolder folder;
    fs::path root;
    std::vector<std::string> listed;
};

} // namespace

// Rows: "..", a.xp, b.qp, sub/ (c.txt refused, .hidden not shown); a.xp starts selected.
TEST_F(FileChooser, KeysChooseAndEnterFolders) {
    struct Case {
        const char* name;
        std::vector<int> keys; // scancodes, typed 0.1 s apart
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {"Return on the first file", {SDL_SCANCODE_RETURN}, "a.xp"},
        {"down once", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, "b.qp"},
        {"into sub",
         {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN},
         "sub/inner.xp"},
        {"up past the top stays on ..",
         {SDL_SCANCODE_UP, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN},
         "a.xp"},
        {"Escape cancels", {SDL_SCANCODE_ESCAPE}, std::nullopt},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        InputScript script;
        for (std::size_t index = 0; index < entry.keys.size(); ++index)
            script.TypeKey(0.1 * double(index + 1), entry.keys[index]);
        script.EndAt(2);
        std::optional<fs::path> chosen = toolbox::navigation::RunFileChooser(Request());
        ASSERT_EQ(chosen.has_value(), entry.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(*chosen, root / *entry.chosen);
        }
        EXPECT_EQ(GetWindowList(), nullptr) << "the chooser's window is gone";
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), "inner.xp"), listed.end()) << "entering sub listed it";
}

// A double click on a row chooses it; the buttons answer when released inside; the list draws
// its selection.
TEST_F(FileChooser, ClicksAndDrawing) {
    std::uint32_t bandPixel = 0, otherPixel = 0;
    {
        InputScript script;
        script.PressMouse(0.1, RowPoint(2))
            .ReleaseMouse(0.15, RowPoint(2))
            .Call(0.2,
                  [&] {
                      CGrafPtr port = GetWindowPort(FrontWindow());
                      bandPixel = GetPortPixel(port, 300, static_cast<SInt16>(31 + 2 * 18 + 2));
                      otherPixel = GetPortPixel(port, 300, static_cast<SInt16>(31 + 1 * 18 + 2));
                  })
            .PressMouse(0.25, RowPoint(2))
            .ReleaseMouse(0.3, RowPoint(2))
            .EndAt(1);
        std::optional<fs::path> chosen = toolbox::navigation::RunFileChooser(Request());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, root / "b.qp");
        EXPECT_EQ(bandPixel, 0xFFB0D0FFu) << "the selected row is highlighted";
        EXPECT_EQ(otherPixel, 0xFFFFFFFFu);
    }
    InputScript cancel;
    Point cancelButton = At(282 + 300, 146 + 310);
    cancel.PressMouse(0.1, cancelButton).ReleaseMouse(0.2, cancelButton).EndAt(1);
    EXPECT_FALSE(toolbox::navigation::RunFileChooser(Request()).has_value());
}

// Saving: the name typed (backspace edits it) in the folder shown.
TEST_F(FileChooser, SavingTakesTheTypedName) {
    InputScript script;
    double at = 0.1;
    for (int key : {SDL_SCANCODE_N, SDL_SCANCODE_E, SDL_SCANCODE_W, SDL_SCANCODE_X, SDL_SCANCODE_BACKSPACE})
        script.TypeKey(at += 0.1, key);
    script.TypeKey(at += 0.1, SDL_SCANCODE_RETURN).EndAt(2);
    std::optional<fs::path> chosen = toolbox::navigation::RunFileChooser(Request(true));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, root / "new");
}
