// The natives of oSplash: the splash window from the qel side (the player shows it this
// way; both hosts' About commands use DOSPLASH).
#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "splash/splash.h"

using namespace vessa;

QEL_NATIVE(oSplashOpenSplash) {
    splash::OpenSplash();
    answerNone(machine);
}

QEL_NATIVE(oSplashCloseSplash) {
    splash::CloseSplash();
    answerNone(machine);
}

QEL_NATIVE(oSplashDoSplash) {
    splash::DoSplash();
    answerNone(machine);
}

// SETCUSTOM(flag): a non-BOOLEAN raises kRuntimeFailure.
QEL_NATIVE(oSplashSetCustom) {
    splash::SetSplashCustom(booleanArgument(machine, 1));
    answerNone(machine);
}
