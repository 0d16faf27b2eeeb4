// The debugging natives of cText: they return at once and change nothing, not even the
// result.
#include "plugin_stub.h"
#include "qel/native.h"

QEL_NATIVE(cTextDumpBlock) {}
QEL_NATIVE(cTextDumpLine) {}
QEL_NATIVE(cTextDumpParagraph) {}
QEL_NATIVE(cTextDumpStyle) {}
QEL_NATIVE(cTextDumpText) {}
