// The system beep and the standard alert: what is recorded, and who answers.
#include "display/sdl_services.h"

#include <toolbox/alerts.h>
#include <toolbox/display.h>

#include <cstdio>
#include <memory>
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

// The alert's description. With okAlways (StandardAlert) a null default text still shows
// the OK button; otherwise it leaves the button out like the other two.
AlertRecord Describe(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                     const AlertStdAlertParamRec* param, bool okAlways) {
    AlertRecord alert;
    alert.type = type;
    alert.message = TextOf(error);
    alert.explanation = TextOf(explanation);
    AlertStdAlertParamRec defaults;
    const AlertStdAlertParamRec& options = param != nullptr ? *param : defaults;
    const unsigned char* okText = options.defaultText;
    if (okText == nullptr && okAlways) okText = kAlertDefaultOKText;
    AddButton(alert, kAlertStdAlertOKButton, okText, "OK");
    AddButton(alert, kAlertStdAlertCancelButton, options.cancelText, "Cancel");
    AddButton(alert, kAlertStdAlertOtherButton, options.otherText, "Don't Save");
    DialogItemIndex first = alert.buttons.empty() ? DialogItemIndex{0} : alert.buttons.front().item;
    alert.defaultButton = HasButton(alert, options.defaultButton) ? options.defaultButton : first;
    alert.cancelButton = HasButton(alert, options.cancelButton) ? options.cancelButton : DialogItemIndex{0};
    return alert;
}

// Shows the alert on the backend in use and records it: its answer is the button pressed,
// or 0 when the sdl backend could not show it. Headless, the answerer (or else the default
// button) answers.
DialogItemIndex Show(AlertRecord alert) {
    std::optional<DialogItemIndex> answer;
    bool shown = true;
    if (toolbox::display::CurrentBackend() == toolbox::display::BackendKind::Sdl) {
        answer = toolbox::display::ShowSdlAlert(alert);
        shown = answer.has_value();
    } else {
        std::function<DialogItemIndex(const AlertRecord&)> answerer;
        {
            AlertState& state = AlertState::Shared();
            std::lock_guard lock(state.mutex);
            answerer = state.answerer;
        }
        if (answerer) answer = answerer(alert); // called unlocked: it may show alerts itself
    }
    if (shown) alert.answer = answer && HasButton(alert, *answer) ? *answer : alert.defaultButton;
    DialogItemIndex result = alert.answer;
    AlertState& state = AlertState::Shared();
    std::lock_guard lock(state.mutex);
    state.alerts.push_back(std::move(alert));
    return result;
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

// An alert made and not yet run.
struct StandardAlertRecord {
    AlertRecord alert;
};

// Shows an alert on the backend in use and answers the button pressed; an alert the sdl
// backend cannot show answers its default button.
OSErr StandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, DialogItemIndex* outItemHit) {
    if (error == nullptr) return paramErr;
    try {
        AlertRecord alert = Describe(alertType, error, explanation, param, true);
        DialogItemIndex fallback = alert.defaultButton;
        std::string message = alert.message;
        DialogItemIndex answer = Show(std::move(alert));
        if (answer == 0) {
            std::fprintf(stderr, "ostrel: cannot show the alert \"%s\"; answering its default button\n",
                         message.c_str());
            answer = fallback;
        }
        if (outItemHit) *outItemHit = answer;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSStatus CreateStandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                             const AlertStdAlertParamRec* param, StandardAlertRef* outAlert) {
    if (outAlert == nullptr) return paramErr;
    *outAlert = nullptr;
    if (error == nullptr) return paramErr;
    try {
        auto made = std::make_unique<StandardAlertRecord>();
        made->alert = Describe(alertType, error, explanation, param, false);
        if (made->alert.buttons.empty()) return paramErr;
        *outAlert = made.release();
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSStatus RunStandardAlert(StandardAlertRef alert, void*, DialogItemIndex* outItemHit) {
    if (alert == nullptr) return paramErr;
    std::unique_ptr<StandardAlertRecord> owned(alert);
    try {
        DialogItemIndex answer = Show(std::move(owned->alert));
        if (answer == 0) return kAlertNotShownErr;
        if (outItemHit) *outItemHit = answer;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
