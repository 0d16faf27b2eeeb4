// The standard alerts through real sends, answered headless: each returns or ends its
// caller silently as its object says, between its window-list bracket; a plug-in's About
// box shows its LABEL and TEXT.

#include <toolbox/alerts.h>
#include <toolbox/dialogs.h>
#include <toolbox/input_script.h>
#include <toolbox/windows.h>

#include <SDL2/SDL_scancode.h>

#include "edit_fixture.h"

namespace harness {
namespace {

// Runs each test on top of the program that setUpProgram prepares. Recorded alerts are cleared
// last, so a test counts only the alerts its own sends raise.
class EditAlerts : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        setUpProgram();
        toolbox::alerts::ClearRecordedAlerts();
    }
};

// One alert and what must come of it. With takesText false the send passes gqVoid, and the message
// expected is the alert's own wording. The answer is a dialog item number counted from 1, so 2
// picks Cancel in the restore labels alert.
struct AlertCase {
    const char* name;
    uint16_t object;
    bool takesText;
    DialogItemIndex answer;
    bool returns;
    AlertType type;
    const char* message;
    bool modal; // else blocking callbacks
};

// RUNTHEN gets the alert object and its text. It answers "after" when the alert returned to its
// caller, and none when the alert ended that caller.
TEST_F(EditAlerts, EachAnswerReturnsOrEndsTheCallerWithinItsBracket) {
    const AlertCase cases[] = {
        {"caution OK", Q_OUICAUTIONALERT, true, 1, true, kAlertCautionAlert, "Careful", true},
        {"error", Q_OUIERRORALERT, true, 1, true, kAlertStopAlert, "Careful", true},
        {"note", Q_OUINOTEALERT, true, 1, true, kAlertCautionAlert, "Careful", false},
        {"stop", Q_OUISTOPALERT, true, 1, false, kAlertStopAlert, "Careful", true},
        {"no number", Q_OUIVALUENONUMBERALERT, false, 1, false, kAlertStopAlert, "Please type a number.",
         true},
        {"less", Q_OUIVALUELESSALERT, false, 1, false, kAlertStopAlert, "The value is too small.", true},
        {"more", Q_OUIVALUEMOREALERT, false, 1, false, kAlertStopAlert, "The value is too large.", true},
        {"shorter", Q_OUIVALUESHORTERALERT, false, 1, false, kAlertStopAlert, "The text is too short.", true},
        {"longer", Q_OUIVALUELONGERALERT, false, 1, false, kAlertStopAlert, "The text is too long.", true},
        {"restore labels OK", Q_OUIRESTORELABELSALERT, false, 1, true, kAlertCautionAlert,
         "Restore the original labels? Your own labels will be lost.", true},
        {"restore labels Cancel", Q_OUIRESTORELABELSALERT, false, 2, false, kAlertCautionAlert,
         "Restore the original labels? Your own labels will be lost.", true},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Notes and recorded alerts pile up from case to case, and the checks below expect exactly
        // one alert and one bracket.
        editNotes().clear();
        toolbox::alerts::ClearRecordedAlerts();
        roots[3] = c.takesText ? string("Careful") : gqVoid;
        Value answer{};
        int32_t code = -1;
        {
            toolbox::events::InputScript script;
            // The answer has to be queued before the send, because the alert opens and is answered
            // inside it.
            script.AnswerDialog({toolbox::events::DialogAnswer::Kind::Item, c.answer, ""});
            Value object{};
            // Fetched in a run of its own, so that code below reports on the RUNTHEN send.
            run([&] { object = qel::fqFetch(machine, c.object); });
            code = run([&] {
                answer = qel::fqSend(machine, Q_RUNTHEN, qel::fqFetch(machine, Q_GAPPLICATION),
                                     {object, roots[3]});
            });
        }
        EXPECT_EQ(code, 0) << "a silent end is no failure";
        // The tag is tested first, so textOf is called only when there is an answer. The stop
        // alert gives "none" on both sides, the caution alert "after".
        EXPECT_EQ(answer.tag == qel::kTagNone ? std::string("none") : textOf(answer),
                  c.returns ? "after" : "none");
        const auto alerts = toolbox::alerts::RecordedAlerts();
        // Fatal, unlike the other checks, because alerts[0] is read next.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].type, c.type);
        EXPECT_EQ(alerts[0].message, c.message);
        EXPECT_EQ(alerts[0].explanation, "");
        EXPECT_EQ(alerts[0].buttons.size(), c.object == Q_OUIRESTORELABELSALERT ? 2u : 1u);
        // Closing a modal window refreshes the media palette.
        EXPECT_EQ(notes(),
                  c.modal ? (Notes{"BEFOREOPENINGMODALWINDOW", "AFTERCLOSINGMODALWINDOW", "REFRESHMEDIA"})
                          : (Notes{"BEFOREBLOCKINGCALLBACKS", "AFTERBLOCKINGCALLBACKS"}));
    }
}

// The front dialog's text item n.
std::string frontText(DialogItemIndex item) {
    DialogRef dialog = GetDialogFromWindow(FrontWindow());
    // A readable marker, so that a dialog that never opened shows up as a failed comparison in the
    // test.
    if (dialog == nullptr) return "(no dialog)";
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    // A Pascal string: the length byte and up to 255 characters. "Stratum 4.0" puts 11 in text[0]
    // and its characters from text + 1 on.
    unsigned char text[256];
    GetDialogItemText(handle, text);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

TEST_F(EditAlerts, ThePluginAboutBoxShowsLabelAndText) {
    roots[3] = create(Q_CUIABOUTPLUGINDIALOG);
    roots[4] = string("Stratum 4.0");
    // Once the field holds the first string, roots[4] is free for the second.
    setField(roots[3], Q_LABEL, roots[4]);
    roots[4] = string("Layered images");
    setField(roots[3], Q_TEXT, roots[4]);
    std::string label, text;
    {
        toolbox::events::InputScript script;
        // The dialog's items can be read only while it is open, so this call comes at 0.1, before
        // Return closes the dialog at 0.2. RUNCUSTOM is sent after both are queued.
        script.Call(0.1, [&] {
            label = frontText(2);
            text = frontText(3);
        });
        script.TypeKey(0.2, SDL_SCANCODE_RETURN);
        send(Q_RUNCUSTOM, roots[3]);
    }
    EXPECT_EQ(label, "Stratum 4.0");
    EXPECT_EQ(text, "Layered images");
    EXPECT_EQ(notes(), Notes{}) << "no bracket";
    // Return must have closed the dialog, leaving no window behind.
    EXPECT_EQ(GetWindowList(), nullptr);
}

} // namespace
} // namespace harness
