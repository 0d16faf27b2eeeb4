// Alerting the user: the system beep and the standard alert.
//
// SysBeep counts its calls (tests read the count); no sound is played, as a desktop
// session offers no system alert sound we can reach without another library.
//
// StandardAlert shows a message with up to three buttons and answers the item number of
// the button pressed (OK 1, Cancel 2, Other 3). CreateStandardAlert and RunStandardAlert do
// the same in two steps, with every button optional: each of the three texts is the
// button's own text, the standard text of its role (kAlertDefault...Text: "OK", "Cancel",
// "Don't Save") or null for no button at all; an alert left without any button cannot be
// answered and is refused (paramErr). Under the sdl backend it shows an SDL
// message box (SDL_ShowSimpleMessageBox for a lone OK button) and waits for the user.
// Headless, nobody can press a button: the alert is recorded and answered by the
// answerer a test or script installs, or else by its default button. Every alert is
// recorded under either backend (RecordedAlerts). Texts are length-prefixed strings in
// the system encoding (UTF-8).
#pragma once

#include <toolbox/types.h>

#include <functional>
#include <string>
#include <vector>

using ConstStr255Param = const unsigned char*;
using DialogItemIndex = SInt16;
using AlertType = SInt16;

enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

// Item numbers of the standard alert's buttons.
enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4
};

// Button text that asks for the default wording ("OK", "Cancel", "Don't Save").
inline const unsigned char* const kAlertDefaultOKText = reinterpret_cast<const unsigned char*>(-1);
inline const unsigned char* const kAlertDefaultCancelText = reinterpret_cast<const unsigned char*>(-1);
inline const unsigned char* const kAlertDefaultOtherText = reinterpret_cast<const unsigned char*>(-1);

// The standard alert's options. A null text leaves its button out (the OK button is
// always there); position and the filter are not used.
struct AlertStdAlertParamRec {
    Boolean movable = false;
    Boolean helpButton = false;
    void* filterProc = nullptr;
    const unsigned char* defaultText = kAlertDefaultOKText;
    const unsigned char* cancelText = nullptr;
    const unsigned char* otherText = nullptr;
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;
    UInt16 position = 0;
};

// An alert made by CreateStandardAlert, waiting to be run.
struct StandardAlertRecord;
using StandardAlertRef = StandardAlertRecord*;

// RunStandardAlert's status when the backend could not show the alert (the alert is
// recorded with no answer).
inline constexpr OSStatus kAlertNotShownErr = -2;

// Beeps (counted); duration is in ticks.
TOOLBOX_API void SysBeep(SInt16 duration);

// Shows the alert (param null: one OK button) and answers the button pressed in
// outItemHit. paramErr for a null message.
TOOLBOX_API OSErr StandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                                const AlertStdAlertParamRec* param, DialogItemIndex* outItemHit);

// Makes the alert (see above): paramErr for a null message or an alert without buttons,
// memFullErr when it cannot be made. The default and cancel items of param must name
// buttons the alert has: the default falls back to its first button, the cancel to none.
TOOLBOX_API OSStatus CreateStandardAlert(AlertType alertType, ConstStr255Param error,
                                         ConstStr255Param explanation, const AlertStdAlertParamRec* param,
                                         StandardAlertRef* outAlert);
// Shows the alert modally, answers the button pressed in outItemHit and disposes of the
// alert; kAlertNotShownErr when the backend could not show it. filterProc is not used.
TOOLBOX_API OSStatus RunStandardAlert(StandardAlertRef alert, void* filterProc, DialogItemIndex* outItemHit);

namespace toolbox::alerts {

// One button of an alert.
struct AlertButton {
    DialogItemIndex item = 0;
    std::string text;
};

// An alert as StandardAlert showed it.
struct AlertRecord {
    AlertType type = kAlertStopAlert;
    std::string message;
    std::string explanation;
    std::vector<AlertButton> buttons; // in item order
    DialogItemIndex defaultButton = kAlertStdAlertOKButton;
    DialogItemIndex cancelButton = 0; // 0 for none
    DialogItemIndex answer = 0;       // the button pressed (0 when it could not be shown)
};

// Every alert shown so far, oldest first.
TOOLBOX_API std::vector<AlertRecord> RecordedAlerts();
// Forgets the recorded alerts.
TOOLBOX_API void ClearRecordedAlerts();
// Answers headless alerts (the answer must be one of the alert's buttons, else the
// default button counts); an empty function restores the default answer.
TOOLBOX_API void SetAlertAnswerer(std::function<DialogItemIndex(const AlertRecord&)> answerer);

// SysBeep calls so far, and the duration of the last one.
TOOLBOX_API UInt32 BeepCount();
TOOLBOX_API SInt16 LastBeepDuration();

} // namespace toolbox::alerts
