// cMW_Alert: the standard alert with up to three buttons.
#include <toolbox/alerts.h>

#include <array>
#include <optional>

#include "native/native_frame.h"
#include "plugin_stub.h"

using namespace merrow;

namespace {

// A text in the system encoding, length-prefixed (at most 255 bytes: longer raises).
using PascalText = std::array<unsigned char, 256>;

void convertPascal(qel::Machine* machine, qel::Value text, PascalText& converted) {
    machine->accumulator = text;
    fqToSystemPascalString(machine, converted.data(), static_cast<int32_t>(converted.size()));
}

// One button's wording from its text argument (STRING or NONE) and its BOOLEAN: the text,
// the standard text of its role, or no button (null).
const unsigned char* buttonText(qel::Machine* machine, int textArgument, int shownArgument,
                                PascalText& storage, const unsigned char* standardText) {
    qel::Value text = argumentAt(machine, textArgument);
    if (text.tag != qel::kTagNone) {
        convertPascal(machine, text, storage);
        return storage.data();
    }
    return booleanArgument(machine, shownArgument) ? standardText : nullptr;
}

} // namespace

// CUSTOMALERTAUX(type, message, explanation, hasDefault, hasCancel, hasOther, defaultText,
// cancelText, otherText, defaultNumber, cancelNumber): the number of the button hit. Type 4
// shows as a note. An alert that cannot be shown (no button at all, or the display refused
// it) answers its cancel button's number, else 1.
MERROW_NATIVE(CustomAlertAUX) {
    SInt16 type = coordinateArgument(machine, 1);
    if (type == 4) type = kAlertNoteAlert;
    PascalText message{}, explanation{}, defaultText{}, cancelText{}, otherText{};
    convertPascal(machine, argumentAt(machine, 2), message);
    convertPascal(machine, argumentAt(machine, 3), explanation);
    AlertStdAlertParamRec param;
    param.movable = false;
    param.helpButton = false;
    param.filterProc = nullptr;
    param.defaultText = buttonText(machine, 7, 4, defaultText, kAlertDefaultOKText);
    param.cancelText = buttonText(machine, 8, 5, cancelText, kAlertDefaultCancelText);
    param.otherText = buttonText(machine, 9, 6, otherText, kAlertDefaultOtherText);
    param.defaultButton = coordinateArgument(machine, 10);
    param.cancelButton = coordinateArgument(machine, 11);
    param.position = 0; // the system's default place

    DialogItemIndex hit = 0;
    StandardAlertRef alert = nullptr;
    OSStatus status = CreateStandardAlert(type, message.data(), explanation.data(), &param, &alert);
    if (status == noErr) status = RunStandardAlert(alert, nullptr, &hit);
    if (status != noErr) hit = param.cancelButton != 0 ? param.cancelButton : 1;
    answerInteger(machine, hit);
}
