// The system beep and the standard alert: what is recorded, and who answers.
#include "display/sdl_services.h"

#include <toolbox/alerts.h>
#include <toolbox/display.h>

#include <cstdio>
#include <mutex>
#include <new>

namespace toolbox::alerts {

namespace {

// Recorded alerts, the headless answerer and the beep count.
struct AlertState {
    std::mutex mutex;
    std::vector<AlertRecord> alerts;
    std::function<DialogItemIndex(const AlertRecord&)> answerer;
    UInt32 beeps = 0;
    SInt16 lastBeepDuration = 0;

    static AlertState& Shared() {
        static AlertState state;
        return state;
    }
};

// The text of a length-prefixed string; empty for null.
std::string TextOf(ConstStr255Param text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A button's text: the default wording, the caller's, or none (nothing when null).
void AddButton(AlertRecord& alert, DialogItemIndex item, const unsigned char* text, const char* defaultText) {
    if (text == nullptr) return;
    alert.buttons.push_back(AlertButton{item, text == kAlertDefaultOKText ? defaultText : TextOf(text)});
}

bool HasButton(const AlertRecord& alert, DialogItemIndex item) {
    for (const AlertButton& button : alert.buttons)
        if (button.item == item) return true;
    return false;
}

// The alert's description from StandardAlert's arguments.
AlertRecord Describe(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                     const AlertStdAlertParamRec* param) {
    AlertRecord alert;
    alert.type = type;
    alert.message = TextOf(error);
    alert.explanation = TextOf(explanation);
    AlertStdAlertParamRec defaults;
    const AlertStdAlertParamRec& options = param != nullptr ? *param : defaults;
    AddButton(alert, kAlertStdAlertOKButton, options.defaultText ? options.defaultText : kAlertDefaultOKText,
              "OK");
    AddButton(alert, kAlertStdAlertCancelButton, options.cancelText, "Cancel");
    AddButton(alert, kAlertStdAlertOtherButton, options.otherText, "Don't Save");
    alert.defaultButton = HasButton(alert, options.defaultButton) ? options.defaultButton
                                                                  : DialogItemIndex{kAlertStdAlertOKButton};
    alert.cancelButton = HasButton(alert, options.cancelButton) ? options.cancelButton : DialogItemIndex{0};
    return alert;
}

} // namespace

// The alerts shown so far.
std::vector<AlertRecord> RecordedAlerts() {
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    return state.alerts;
}

void ClearRecordedAlerts() {
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    state.alerts.clear();
}

void SetAlertAnswerer(std::function<DialogItemIndex(const AlertRecord&)> answerer) {
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    state.answerer = std::move(answerer);
}

UInt32 BeepCount() {
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    return state.beeps;
}

SInt16 LastBeepDuration() {
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    return state.lastBeepDuration;
}

} // namespace toolbox::alerts

using namespace toolbox::alerts;

// Counts a beep.
void SysBeep(SInt16 duration) {
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    ++state.beeps;
    state.lastBeepDuration = duration;
}

// Shows an alert on the backend in use and answers the button pressed.
OSErr StandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, DialogItemIndex* outItemHit) {
    if (error == nullptr) return paramErr;
    try {
        AlertRecord alert = Describe(alertType, error, explanation, param);
        std::optional<DialogItemIndex> answer;
        if (toolbox::display::CurrentBackend() == toolbox::display::BackendKind::Sdl) {
            answer = toolbox::display::ShowSdlAlert(alert);
            if (!answer)
                std::fprintf(stderr, "ostrel: cannot show the alert \"%s\"; answering its default button\n",
                             alert.message.c_str());
        } else {
            std::function<DialogItemIndex(const AlertRecord&)> answerer;
            {
                AlertState& state = AlertState::Shared();
                std::lock_guard lock(state.mutex);
                answerer = state.answerer;
            }
            if (answerer) answer = answerer(alert); // called unlocked: it may show alerts itself
        }
        alert.answer = answer && HasButton(alert, *answer) ? *answer : alert.defaultButton;
        if (outItemHit) *outItemHit = alert.answer;
        AlertState& state = AlertState::Shared();
        std::lock_guard lock(state.mutex);
        state.alerts.push_back(std::move(alert));
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
