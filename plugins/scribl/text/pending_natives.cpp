// Natives whose behaviour is not built yet: the editing, search, clipboard and printing
// natives of cText. Each raises
// kRuntimeFailure, so a caller learns that nothing was done.
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/native.h"

namespace {

[[noreturn]] void notBuilt(qel::Machine* machine) {
    fqJump(machine, qel::kRuntimeFailure);
}

} // namespace

QEL_NATIVE(cTextFocusedText) {
    notBuilt(machine);
}
QEL_NATIVE(cTextGetClipboard) {
    notBuilt(machine);
}
QEL_NATIVE(cTextGetText) {
    notBuilt(machine);
}
QEL_NATIVE(cTextInsertText) {
    notBuilt(machine);
}
QEL_NATIVE(cTextPrint) {
    notBuilt(machine);
}
QEL_NATIVE(cTextRemoveText) {
    notBuilt(machine);
}
QEL_NATIVE(cTextSearch) {
    notBuilt(machine);
}
QEL_NATIVE(cTextSearchCharacters) {
    notBuilt(machine);
}
QEL_NATIVE(cTextSelect) {
    notBuilt(machine);
}
QEL_NATIVE(cTextSetClipboard) {
    notBuilt(machine);
}
QEL_NATIVE(cTextSetupPrint) {
    notBuilt(machine);
}
