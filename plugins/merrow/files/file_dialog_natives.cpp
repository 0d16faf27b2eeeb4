// The natives of the file dialogs (cMW_FileDialogs) and the file manager (cMW_FileManager)
// hold their selectors but are not built yet: each raises kRuntimeFailure, so qel code never
// takes a silent no-op for success.
#include "native/native_frame.h"
#include "plugin_stub.h"

MERROW_NOT_YET_BUILT(ChooseFileAUX)
MERROW_NOT_YET_BUILT(ChooseFolderAUX)
MERROW_NOT_YET_BUILT(ChooseVolumeAUX)
MERROW_NOT_YET_BUILT(NewFolderAUX)
MERROW_NOT_YET_BUILT(PutFileAUX)
MERROW_NOT_YET_BUILT(FileManager_CopyFileAUX)
MERROW_NOT_YET_BUILT(FileManager_GetDefaultVolumeAUX)
MERROW_NOT_YET_BUILT(FileManager_ListDirectoryAUX)
MERROW_NOT_YET_BUILT(FileManager_RemoveFileAUX)
MERROW_NOT_YET_BUILT(FileManager_RenameAUX)
MERROW_NOT_YET_BUILT(FileManager_TrashFileAUX)
