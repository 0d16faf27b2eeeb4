-- File operations both hosts give their qel code: paths split and joined, what a path
-- names, the preferences folder, new folders, and copying, moving and trashing through
-- the Finder, which reports nothing back. Paths are POSIX paths in UTF-8.
object oFileSystem is ANY has
    -- STRING: the path this object stands for, whose last name GETTITLE answers.
    PATH;
    -- NONE when path names nothing; else BOOLEAN: path is, byte for byte, the item's own path.
    CHECKCAPITALIZATION(path) external "oFileSystemCheckCaps";
    -- The Finder copies the item at source into folder.
    COPYFILE(source, folder) external "oFileSystemCopyFile";
    -- Creates GETDIRECTORY(path) + GETNAME(path) unless that folder exists.
    CREATEFOLDER(path) external "oFileSystemCreateFolder";
    -- STRING: the user's preferences folder, created when missing, without a final "/".
    FINDPREFERENCESFOLDER() external "oFileSystemFindPreferencesFolder";
    -- STRING: path up to and including its last "/".
    GETDIRECTORY(path) external "oFileSystemGetDirectory";
    -- STRING: the text after the last "." of the last name.
    GETEXTENSION(path) external "oFileSystemGetExtension";
    -- STRING: the last name without its last extension.
    GETNAME(path) external "oFileSystemGetName";
    -- STRING: "/".
    GETSEPARATOR() external "oFileSystemGetSeparator";
    -- STRING: the last name of PATH.
    GETTITLE() external "oFileSystemGetTitle";
    -- BOOLEAN: path names an existing item that is not a folder.
    ISFILE(path) external "oFileSystemIsFile";
    -- BOOLEAN: path names an existing folder.
    ISFOLDER(path) external "oFileSystemIsFolder";
    -- STRING: folder, name and extension joined (each STRING or NONE).
    MAKEPATH(folder, name, extension) external "oFileSystemMakePath";
    -- The Finder moves the item at source into folder.
    MOVEFILE(source, folder) external "oFileSystemMoveFile";
    -- The Finder moves the item at path to the trash.
    TRASHFILE(path) external "oFileSystemTrashFile";
end;
