// Defines one of the two natives its module declares: the build must fail, naming the other.

#include "plugin_stub.h"
#include "qel/native.h"

QEL_NATIVE(cLackingPresent) {}
