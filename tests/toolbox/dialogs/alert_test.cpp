// Alerts from fixture 'ALRT' and 'DITL' resources: the ParamText texts in place of ^0 to
// ^3, answers by keys and clicks from an input script on the real queue (timers firing),
// the default item of the stages word, missing resources, and a script that runs out.
#include "../events/event_support.h"
#include "../resources/resource_fixture.h"

#include <toolbox/dialogs.h>
#include <toolbox/resources.h>

#include <SDL_scancode.h>

#include <functional>
#include <string>

using namespace test;
using toolbox::events::InputScript;

namespace {

constexpr const char* kResources = R"(
resource 'ALRT' 204
    bounds 0 0 120 320
    items 204
end

resource 'ALRT' 205
    bounds 40 40 160 360
    items 204
    stages 0x8888
    position center-main-screen
end

resource 'ALRT' 206
    bounds 0 0 120 320
    items 999
end

resource 'DITL' 204
    item button 90 230 110 310 "OK"
    item button 90 140 110 220 "Cancel"
    item text 10 10 80 310 "About ^0: ^1 (^2^3) ^4"
end
)";

class Alerts : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        file = OpenResFile(folder.Write("Alerts.resources", kResources));
        ASSERT_NE(file, kResFileNotOpened) << ResErrorMessage();
        ParamText(reinterpret_cast<const unsigned char*>("\x05Label"),
                  reinterpret_cast<const unsigned char*>("\x0Csome ^1 text"), nullptr, nullptr);
    }
    void TearDown() override {
        CloseResFile(file);
        EventTest::TearDown();
    }
    // The text of item 3 of the front dialog.
    static std::string FrontText() {
        DialogRef dialog = GetDialogFromWindow(FrontWindow());
        if (dialog == nullptr) return "(no dialog)";
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box;
        GetDialogItem(dialog, 3, &type, &handle, &box);
        unsigned char text[256];
        GetDialogItemText(handle, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }

    resource_test::ScratchFolder folder;
    ResFileRefNum file = kResFileNotOpened;
};

// Each answer a script gives, with the texts in place and the timers firing meanwhile.
TEST_F(Alerts, ScriptsAnswerWithKeysAndClicks) {
    struct Case {
        const char* name;
        SInt16 alertID;
        std::function<void(InputScript&)> answer;
        DialogItemIndex expected;
    };
    const Case cases[] = {
        {"Return", 204, [](InputScript& s) { s.TypeKey(0.2, SDL_SCANCODE_RETURN); }, 1},
        {"Escape", 204, [](InputScript& s) { s.TypeKey(0.2, SDL_SCANCODE_ESCAPE); }, 2},
        {"click OK", 204, [](InputScript& s) { s.ClickDialogItem(0.2, 1); }, 1},
        {"click Cancel", 204, [](InputScript& s) { s.ClickDialogItem(0.2, 2); }, 2},
        {"bold second item: Return", 205, [](InputScript& s) { s.TypeKey(0.2, SDL_SCANCODE_RETURN); }, 2},
        {"bold second item: Escape", 205, [](InputScript& s) { s.TypeKey(0.2, SDL_SCANCODE_ESCAPE); }, 1},
    };
    for (const Case& c : cases) {
        std::string shown;
        int ticks = 0;
        DialogItemIndex hit = 0;
        {
            InputScript script;
            ScopedTimer timer(0, 0.05, [&] { ++ticks; });
            script.Call(0.1, [&] { shown = FrontText(); });
            c.answer(script);
            hit = Alert(c.alertID, nullptr);
        }
        EXPECT_EQ(hit, c.expected) << c.name;
        EXPECT_EQ(shown, "About Label: some ^1 text () ^4") << c.name;
        EXPECT_GE(ticks, 4) << c.name << ": timers fire while the alert waits";
        EXPECT_EQ(GetWindowList(), nullptr) << c.name << ": the alert is gone";
    }
}

// Where the alert lies: a third of the way down the main screen under the bar, or centred
// when its position word says so.
TEST_F(Alerts, PlacedWhereTheTemplateSays) {
    const Rect screen{0, 0, 600, 800};
    ASSERT_EQ(toolbox::display::ConfigureScreens(std::span(&screen, 1), 20), noErr);
    struct Case {
        SInt16 alertID;
        Rect expected;
    };
    const Case cases[] = {
        {204, Rect{20 + (580 - 120) / 3, 240, 20 + (580 - 120) / 3 + 120, 560}},
        {205, Rect{20 + (580 - 120) / 2, 240, 20 + (580 - 120) / 2 + 120, 560}},
    };
    for (const Case& c : cases) {
        Rect bounds{};
        InputScript script;
        script.Call(0.1, [&] { GetWindowBounds(FrontWindow(), kWindowContentRgn, &bounds); });
        script.TypeKey(0.2, SDL_SCANCODE_RETURN);
        Alert(c.alertID, nullptr);
        EXPECT_TRUE(Same(bounds, c.expected)) << c.alertID << ": " << bounds.top << "," << bounds.left;
    }
}

// Missing or broken resources answer -1 and leave no window behind.
TEST_F(Alerts, MissingResourcesAnswerMinusOne) {
    EXPECT_EQ(Alert(300, nullptr), -1) << "no 'ALRT'";
    EXPECT_EQ(Alert(206, nullptr), -1) << "no 'DITL'";
    EXPECT_EQ(GetWindowList(), nullptr);
}

using AlertsDeathTest = Alerts;

// An alert still waiting when the script runs out stops the program with a message.
TEST_F(AlertsDeathTest, ScriptRunningOutStopsLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            InputScript script;
            script.EndAt(0.5);
            Alert(204, nullptr);
        },
        "the input script ended at 0.500 s and a loop waits");
}

} // namespace
