// The natives of the test plug-in WinPlug: TRIPLE answers three times its integer.
#include "qel/native.h"
#include "qel/sends.h"
#include "winplug_stub.h"

using namespace qel;

QEL_NATIVE(cWinPlugTriple) {
    fqAnswer(machine, makeInteger(3 * integerOf(fqArgument(machine, 1, kTagInteger))));
}
