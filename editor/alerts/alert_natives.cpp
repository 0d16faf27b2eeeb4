// The standard alerts of the qel toolkit: caution, error, note and stop alerts with a
// message, the five alerts that reject a typed value, the question before labels are
// restored, and a plug-in's About box. Each standard alert is bracketed for the window
// list (modal, or blocking callbacks for the note alert); several end their qel caller
// silently (code 0) once the user has answered.

#include <toolbox/alerts.h>
#include <toolbox/dialogs.h>
#include <toolbox/resources.h>

#include <array>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using PascalText = std::array<unsigned char, 256>;

// The window list's messages around an alert.
enum class Bracket { modal, blockingCallBacks };
// What happens once the alert is answered.
enum class Afterwards {
    returns,        // the native returns
    returnsOnFirst, // returns when item 1 was chosen, else cancels silently
    cancels         // always cancels silently
};

// The message strings of the value alerts and of the restore-labels question.
constexpr SInt16 kValueMessages = 180;
constexpr SInt16 kRestoreLabelsMessage = 190;
constexpr SInt16 kAboutPluginAlert = 204;

void sendToWindowList(qel::Machine* machine, uint16_t id) {
    qel::fqSend(machine, id, qel::fqFetch(machine, Q_GUIWINDOWLIST));
}

// The STRING argument n as a length-prefixed string in the system encoding (a text of
// more than 255 bytes raises the converter's status).
PascalText textArgument(qel::Machine* machine, int n) {
    machine->accumulator = vessa::argumentAt(machine, n);
    PascalText text{};
    fqToSystemPascalString(machine, text.data(), static_cast<int32_t>(text.size()));
    return text;
}

PascalText listItem(SInt16 list, SInt16 item) {
    PascalText text{};
    GetIndString(std::span<unsigned char, 256>(text), list, item);
    return text;
}

// Shows the standard alert of type with message and an empty explanation between the
// bracket's two messages, then returns or cancels as afterwards says.
void runAlert(qel::Machine* machine, AlertType type, const PascalText& message, Bracket bracket,
              Afterwards afterwards, const AlertStdAlertParamRec* parameters = nullptr) {
    const bool modal = bracket == Bracket::modal;
    sendToWindowList(machine, modal ? Q_BEFOREOPENINGMODALWINDOW : Q_BEFOREBLOCKINGCALLBACKS);
    const unsigned char empty[1] = {0};
    DialogItemIndex hit = 0;
    StandardAlert(type, message.data(), empty, parameters, &hit);
    sendToWindowList(machine, modal ? Q_AFTERCLOSINGMODALWINDOW : Q_AFTERBLOCKINGCALLBACKS);
    if (afterwards == Afterwards::cancels || (afterwards == Afterwards::returnsOnFirst && hit != 1))
        fqJump(machine, qel::kCancel);
}

} // namespace

QEL_NATIVE(oUICautionAlertRun) {
    runAlert(machine, kAlertCautionAlert, textArgument(machine, 1), Bracket::modal,
             Afterwards::returnsOnFirst);
}

QEL_NATIVE(oUIErrorAlertRun) {
    runAlert(machine, kAlertStopAlert, textArgument(machine, 1), Bracket::modal, Afterwards::returns);
}

// A note is shown as a caution alert, and only keeps the timer quiet.
QEL_NATIVE(oUINoteAlertRun) {
    runAlert(machine, kAlertCautionAlert, textArgument(machine, 1), Bracket::blockingCallBacks,
             Afterwards::returns);
}

QEL_NATIVE(oUIStopAlertRun) {
    runAlert(machine, kAlertStopAlert, textArgument(machine, 1), Bracket::modal, Afterwards::cancels);
}

QEL_NATIVE(oUIValueNoNumberAlertRun) {
    runAlert(machine, kAlertStopAlert, listItem(kValueMessages, 1), Bracket::modal, Afterwards::cancels);
}

QEL_NATIVE(oUIValueLessAlertRun) {
    runAlert(machine, kAlertStopAlert, listItem(kValueMessages, 2), Bracket::modal, Afterwards::cancels);
}

QEL_NATIVE(oUIValueMoreAlertRun) {
    runAlert(machine, kAlertStopAlert, listItem(kValueMessages, 3), Bracket::modal, Afterwards::cancels);
}

QEL_NATIVE(oUIValueShorterAlertRun) {
    runAlert(machine, kAlertStopAlert, listItem(kValueMessages, 4), Bracket::modal, Afterwards::cancels);
}

QEL_NATIVE(oUIValueLongerAlertRun) {
    runAlert(machine, kAlertStopAlert, listItem(kValueMessages, 5), Bracket::modal, Afterwards::cancels);
}

// OK (the default) returns, Cancel cancels silently.
QEL_NATIVE(oUIRestoreLabelsAlertRun) {
    AlertStdAlertParamRec parameters;
    parameters.movable = true;
    parameters.helpButton = false;
    parameters.filterProc = nullptr;
    parameters.defaultText = kAlertDefaultOKText;
    parameters.cancelText = kAlertDefaultCancelText;
    parameters.otherText = nullptr;
    parameters.defaultButton = kAlertStdAlertOKButton;
    parameters.cancelButton = kAlertStdAlertCancelButton;
    runAlert(machine, kAlertCautionAlert, listItem(kRestoreLabelsMessage, 1), Bracket::modal,
             Afterwards::returnsOnFirst, &parameters);
}

// RUNCUSTOM: alert 204 with ^0 the LABEL and ^1 the TEXT of self; no bracket.
QEL_NATIVE(cUIAboutPluginDialogRunCustom) {
    PascalText label{};
    PascalText text{};
    machine->accumulator = qel::fqGetField(machine, vessa::selfOf(machine), Q_LABEL);
    fqToSystemPascalString(machine, label.data(), static_cast<int32_t>(label.size()));
    machine->accumulator = qel::fqGetField(machine, vessa::selfOf(machine), Q_TEXT);
    fqToSystemPascalString(machine, text.data(), static_cast<int32_t>(text.size()));
    const unsigned char empty[1] = {0};
    ParamText(label.data(), text.data(), empty, empty);
    Alert(kAboutPluginAlert, nullptr);
}
