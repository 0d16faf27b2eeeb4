// The system beep and the standard alert, headless.
#include <toolbox/alerts.h>
#include <toolbox/display.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace toolbox::alerts;

// A length-prefixed copy of a text.
std::basic_string<unsigned char> Pascal(const std::string& text) {
    // The length must fit in one byte, so a text can hold at most 255 bytes. "Save" becomes the
    // bytes 4, 'S', 'a', 'v', 'e'. Bytes are counted, not characters.
    std::basic_string<unsigned char> pascal(1, static_cast<unsigned char>(text.size()));
    pascal.append(text.begin(), text.end());
    return pascal;
}

// The recorded alerts and the answerer outlive a single test, so the fixture clears the records on
// both sides of each one.
class Alerts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        ClearRecordedAlerts();
    }
    void TearDown() override {
        // The tests' answerers capture their case by reference, and those cases are gone once the
        // test body has returned, so none may stay installed.
        SetAlertAnswerer(nullptr);
        ClearRecordedAlerts();
    }
};

TEST_F(Alerts, BeepsAreCounted) {
    // The fixture does not reset the beep count, so the test compares against the value it finds
    // at the start.
    UInt32 before = BeepCount();
    SysBeep(30);
    SysBeep(5);
    EXPECT_EQ(BeepCount(), before + 2);
    EXPECT_EQ(LastBeepDuration(), 5);
}

TEST_F(Alerts, StopAlertIsRecordedWithItsOKButton) {
    auto message = Pascal("The file “Show.xp” could not be read (-43)");
    // An empty Pascal string is a lone zero length byte, not a null pointer; it must be recorded
    // as an empty explanation.
    auto empty = Pascal("");
    DialogItemIndex hit = 0;
    // With no parameter record the alert gets a single OK button, and with no answerer that
    // default button is the one hit.
    ASSERT_EQ(StandardAlert(kAlertStopAlert, message.c_str(), empty.c_str(), nullptr, &hit), noErr);
    EXPECT_EQ(hit, kAlertStdAlertOKButton);
    std::vector<AlertRecord> alerts = RecordedAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].type, kAlertStopAlert);
    EXPECT_EQ(alerts[0].message, "The file “Show.xp” could not be read (-43)");
    EXPECT_EQ(alerts[0].explanation, "");
    ASSERT_EQ(alerts[0].buttons.size(), 1u);
    EXPECT_EQ(alerts[0].buttons[0].text, "OK");
    EXPECT_EQ(alerts[0].answer, kAlertStdAlertOKButton);
    // The message is required: a null one gives paramErr, unlike the null explanation used in the
    // next test.
    EXPECT_EQ(StandardAlert(kAlertStopAlert, nullptr, nullptr, nullptr, &hit), paramErr);
}

TEST_F(Alerts, ButtonsDefaultsAndTheAnswerer) {
    auto message = Pascal("Save changes?");
    auto save = Pascal("Save");
    AlertStdAlertParamRec param;
    // The record holds only pointers, so the Pascal strings have to live as long as it is used.
    param.defaultText = save.c_str();
    param.cancelText = kAlertDefaultCancelText;
    param.otherText = kAlertDefaultOtherText;
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;

    struct Case {
        DialogItemIndex answered; // 0: no answerer
        DialogItemIndex hit;
    };
    // The case without an answerer must come first, because the loop never removes one that an
    // earlier case installed.
    const Case cases[] = {{0, kAlertStdAlertOKButton},
                          {kAlertStdAlertOtherButton, kAlertStdAlertOtherButton},
                          {kAlertStdAlertHelpButton, kAlertStdAlertOKButton}}; // no such button: the default
    for (const Case& test : cases) {
        if (test.answered != 0) SetAlertAnswerer([&](const AlertRecord&) { return test.answered; });
        DialogItemIndex hit = 0;
        ASSERT_EQ(StandardAlert(kAlertCautionAlert, message.c_str(), nullptr, &param, &hit), noErr);
        EXPECT_EQ(hit, test.hit);
    }
    std::vector<AlertRecord> alerts = RecordedAlerts();
    // Nothing clears the records inside the loop, so there is one for each case, in case order.
    ASSERT_EQ(alerts.size(), 3u);
    // Buttons are recorded in the order OK, Cancel, Other. The first has the given text, the other
    // two the standard texts their constants stand for.
    const std::vector<std::pair<DialogItemIndex, std::string>> expected = {
        {kAlertStdAlertOKButton, "Save"},
        {kAlertStdAlertCancelButton, "Cancel"},
        {kAlertStdAlertOtherButton, "Don't Save"}};
    ASSERT_EQ(alerts[0].buttons.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(alerts[0].buttons[index].item, expected[index].first);
        EXPECT_EQ(alerts[0].buttons[index].text, expected[index].second);
    }
    EXPECT_EQ(alerts[0].cancelButton, kAlertStdAlertCancelButton);
    EXPECT_EQ(alerts[1].answer, kAlertStdAlertOtherButton);
}

// The two-step alert: each button given, standard or absent; the default and cancel items
// kept only when they name buttons the alert has; the item hit through the answerer.
TEST_F(Alerts, CreateAndRunTheStandardAlert) {
    auto message = Pascal("Replace the file?");
    auto replace = Pascal("Replace");
    struct Case {
        const char* name;
        // The default, cancel and other texts, in that order; null leaves that button out.
        const unsigned char* texts[3];
        SInt16 defaultItem, cancelItem;
        DialogItemIndex answered; // 0: no answerer
        std::vector<std::string> buttons;
        // What the record must show: an item that names an absent button is replaced, and 0 means
        // none. In "default only" the cancel item 2 becomes 0; in "no default button" the default
        // item 1 becomes 2, the Cancel button.
        DialogItemIndex defaultButton, cancelButton, hit;
    };
    const Case cases[] = {
        {"three, given and standard",
         {replace.c_str(), kAlertDefaultCancelText, kAlertDefaultOtherText},
         1,
         2,
         0,
         {"Replace", "Cancel", "Don't Save"},
         1,
         2,
         1},
        {"default only", {kAlertDefaultOKText, nullptr, nullptr}, 1, 2, 0, {"OK"}, 1, 0, 1},
        {"no default button",
         {nullptr, kAlertDefaultCancelText, replace.c_str()},
         1,
         2,
         3,
         {"Cancel", "Replace"},
         2,
         2,
         3},
        {"cancel as default",
         {kAlertDefaultOKText, kAlertDefaultCancelText, nullptr},
         2,
         2,
         0,
         {"OK", "Cancel"},
         2,
         2,
         2},
        {"an answer no button has", {kAlertDefaultOKText, nullptr, nullptr}, 1, 0, 3, {"OK"}, 1, 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case expects exactly one record, so those of the case before have to go.
        ClearRecordedAlerts();
        // A lambda and nullptr share no common type, so the lambda is wrapped in std::function for
        // the conditional to compile. Null also removes the answerer of an earlier case.
        SetAlertAnswerer(test.answered != 0 ? std::function<DialogItemIndex(const AlertRecord&)>(
                                                  [&](const AlertRecord&) { return test.answered; })
                                            : nullptr);
        AlertStdAlertParamRec param;
        param.defaultText = test.texts[0];
        param.cancelText = test.texts[1];
        param.otherText = test.texts[2];
        param.defaultButton = test.defaultItem;
        param.cancelButton = test.cancelItem;
        StandardAlertRef alert = nullptr;
        ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert, message.c_str(), nullptr, &param, &alert), noErr);
        DialogItemIndex hit = 0;
        ASSERT_EQ(RunStandardAlert(alert, nullptr, &hit), noErr);
        // An answer that names no button falls back to the default: in the last case 3 is
        // answered, only OK exists, and the hit is 1.
        EXPECT_EQ(hit, test.hit);
        std::vector<AlertRecord> alerts = RecordedAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        std::vector<std::string> buttons;
        for (const AlertButton& button : alerts[0].buttons)
            buttons.push_back(button.text);
        EXPECT_EQ(buttons, test.buttons);
        EXPECT_EQ(alerts[0].defaultButton, test.defaultButton);
        EXPECT_EQ(alerts[0].cancelButton, test.cancelButton);
        EXPECT_EQ(alerts[0].answer, test.hit);
    }
}

// An alert nobody could answer, or with no message, is not made.
TEST_F(Alerts, AnAlertWithoutButtonsIsRefused) {
    auto message = Pascal("Nothing to press");
    AlertStdAlertParamRec param;
    // Only the default text is set to null here; the refusal relies on a new record naming no
    // cancel or other button either.
    param.defaultText = nullptr;
    // Starts as a non-null value that is never used as an alert, so the null check below proves
    // that the failed call cleared it.
    StandardAlertRef alert = reinterpret_cast<StandardAlertRef>(&param);
    EXPECT_EQ(CreateStandardAlert(kAlertNoteAlert, message.c_str(), nullptr, &param, &alert), paramErr);
    EXPECT_EQ(alert, nullptr);
    EXPECT_EQ(CreateStandardAlert(kAlertNoteAlert, nullptr, nullptr, nullptr, &alert), paramErr);
    EXPECT_EQ(RunStandardAlert(nullptr, nullptr, nullptr), paramErr);
    EXPECT_TRUE(RecordedAlerts().empty());
}

} // namespace
