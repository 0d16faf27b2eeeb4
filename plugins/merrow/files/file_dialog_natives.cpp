// The natives of the file dialogs (cMW_FileDialogs) and the file manager (cMW_FileManager)
// hold their selectors but are not built yet: each raises kRuntimeFailure, so qel code never
// takes a silent no-op for success.
#include "native/native_frame.h"
#include "plugin_stub.h"

MERROW_NATIVE(ChooseFileAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(ChooseFolderAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(ChooseVolumeAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(NewFolderAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(PutFileAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(FileManager_CopyFileAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(FileManager_GetDefaultVolumeAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(FileManager_ListDirectoryAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(FileManager_RemoveFileAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(FileManager_RenameAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(FileManager_TrashFileAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
