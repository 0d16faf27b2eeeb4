// The natives of drag and drop receiving (cMW_Drop) and of the file dialogs and file
// manager (cMW_FileDialogs, cMW_FileManager) hold their selectors but are not built yet:
// each raises kRuntimeFailure, so qel code never takes a silent no-op for success.
#include "native/native_frame.h"
#include "plugin_stub.h"

namespace {

[[noreturn]] void notYetBuilt(qel::Machine* machine) {
    fqJump(machine, qel::kRuntimeFailure);
}

} // namespace

MERROW_NATIVE(Drop_InitializeAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(Drop_TerminateAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(ChooseFileAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(ChooseFolderAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(ChooseVolumeAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(NewFolderAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(PutFileAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(FileManager_CopyFileAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(FileManager_GetDefaultVolumeAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(FileManager_ListDirectoryAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(FileManager_RemoveFileAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(FileManager_RenameAUX) {
    notYetBuilt(machine);
}
MERROW_NATIVE(FileManager_TrashFileAUX) {
    notYetBuilt(machine);
}
