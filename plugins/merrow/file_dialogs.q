-- The standard file dialogs and a few file-system services (not yet built: every native
-- raises).

class cMW_FileDialogs has
    CHOOSEFILEAUX(message, location, actionLabel, cancelLabel, invisible, previews, several, resolve, recents)
        external "ChooseFileAUX";
    CHOOSEFOLDERAUX(message, location, actionLabel, cancelLabel, invisible, resolve) external "ChooseFolderAUX";
    CHOOSEVOLUMEAUX(message, actionLabel, cancelLabel, invisible) external "ChooseVolumeAUX";
    NEWFOLDERAUX(message, location, actionLabel, cancelLabel, invisible) external "NewFolderAUX";
    PUTFILEAUX(message, location, actionLabel, cancelLabel, name, invisible, confirm) external "PutFileAUX";
end;

class cMW_FileManager has
    COPYFILEAUX(...) external "FileManager_CopyFileAUX";
    GETDEFAULTVOLUMEAUX() external "FileManager_GetDefaultVolumeAUX";
    LISTDIRECTORYAUX(path) external "FileManager_ListDirectoryAUX";
    REMOVEFILEAUX(path) external "FileManager_RemoveFileAUX";
    RENAMEAUX(path, name) external "FileManager_RenameAUX";
    TRASHFILEAUX(...) external "FileManager_TrashFileAUX";
end;

object oMW_FileDialogs is cMW_FileDialogs end;
object oMW_FileManager is cMW_FileManager end;
