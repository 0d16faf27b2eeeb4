// The environment getters: the platform, QuickTime's connection speed, the return
// character and the local date and time, each read afresh at every GETVALUE.

#include <toolbox/date_time.h>
#include <toolbox/quicktime_preferences.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"

namespace {

// The connection speed when the preference holds no usable 'cspd' atom.
constexpr int32_t kDefaultConnectionSpeed = 2800;

// QuickTime's connection-speed preference: 0 when the preference cannot be read; the
// big-endian 32-bit value of its top-level 'cspd' atom (index 1) when that holds exactly
// 4 bytes; the default speed otherwise.
int32_t connectionSpeed() {
    QTAtomContainer container = nullptr;
    if (GetQuickTimePreference(kConnectionSpeedPrefsType, &container) != noErr) return 0;
    int32_t speed = kDefaultConnectionSpeed;
    QTAtom atom =
        QTFindChildByIndex(container, kParentAtomIsContainer, kConnectionSpeedPrefsType, 1, nullptr);
    SInt32 size = 0;
    Ptr data = nullptr;
    if (atom != 0 && QTGetAtomDataPtr(container, atom, &size, &data) == noErr && size == 4) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        speed = static_cast<int32_t>(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
                                     uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]});
    }
    QTDisposeAtomContainer(container);
    return speed;
}

// The local date and time now.
DateTimeRec now() {
    DateTimeRec date;
    GetTime(&date);
    return date;
}

} // namespace

QEL_NATIVE(oConnectionSpeedEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, connectionSpeed());
}

// The platform getters answer as the system the projects were made for: a Macintosh
// running Mac OS X.
QEL_NATIVE(oMacintoshEnvironmentGetterGetValue) {
    vessa::answerBoolean(machine, true);
}
QEL_NATIVE(oMacintoshClassicEnvironmentGetterGetValue) {
    vessa::answerBoolean(machine, false);
}
QEL_NATIVE(oMacintoshOSXEnvironmentGetterGetValue) {
    vessa::answerBoolean(machine, true);
}
QEL_NATIVE(oWindowsEnvironmentGetterGetValue) {
    vessa::answerBoolean(machine, false);
}

// STRING: one carriage return, the line end of the projects' texts.
QEL_NATIVE(oReturnEnvironmentGetterGetValue) {
    vessa::answerString(machine, "\r");
}

QEL_NATIVE(oYearEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().year);
}
QEL_NATIVE(oMonthEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().month);
}
QEL_NATIVE(oDayEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().day);
}
QEL_NATIVE(oDayOfWeekEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().dayOfWeek);
}
QEL_NATIVE(oHourEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().hour);
}
QEL_NATIVE(oMinuteEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().minute);
}
QEL_NATIVE(oSecondEnvironmentGetterGetValue) {
    vessa::answerInteger(machine, now().second);
}
