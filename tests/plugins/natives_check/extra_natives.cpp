// Defines a native its module does not declare: the build must fail, naming it.

#include "plugin_stub.h"
#include "qel/native.h"

QEL_NATIVE(cExtraPresent) {}
QEL_NATIVE(cExtraUndeclared) {}
