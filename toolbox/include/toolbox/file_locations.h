// File locations: a folder and a name, for an item that may not exist yet, with the
// calls that create, delete and write the item they name.
//
// An FSSpec holds the FSRef of the folder (files.h: a canonical path) and the item's name
// as UTF-8 bytes (1 to 255, no "/" or NUL, not "." or ".."). Making one from a path needs
// the folder to exist (bdNamErr otherwise, as for a malformed name); the item itself may be
// missing. A location made for an existing item names it by its canonical folder and name.
//
// Writing whole files (ReplaceFileContents, ReplaceFileWith) never leaves a partial file at the location: the
// bytes go to a new temporary file in the same folder (".<name>.XXXXXX"), which is flushed
// to disk and then renamed over the item in one step; on any failure the temporary file is
// removed and the item stays as it was, or absent. A replaced file keeps its permissions; a
// new one gets 0666 less the process's umask.
//
// Creator, file type and script codes are Mac metadata the file systems here do not keep:
// they are accepted and not stored. All calls are safe from any thread.
#pragma once

#include <toolbox/files.h>
#include <toolbox/types.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

struct FSSpec {
    FSRef parent;         // the folder holding the item
    UInt8 nameLength = 0; // bytes of name used
    char name[255] = {};  // UTF-8, not NUL-terminated
};
using FSSpecPtr = FSSpec*;

// A file's Finder information. Files here have no type or creator: both are 0.
struct FInfo {
    OSType fdType = 0;
    OSType fdCreator = 0;
    UInt16 fdFlags = 0;
    Point fdLocation{};
    SInt16 fdFldr = 0;
};

// The location of a length-prefixed path (UTF-8): absolute, or relative to the current
// folder, which stands for the default volume and folder (vRefNum and dirID must be 0,
// paramErr otherwise). fnfErr when the item is missing but its folder exists (the location
// is made), bdNamErr when the folder is missing or the name is not one.
TOOLBOX_API OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const unsigned char* fileName, FSSpec* location);
// The Finder information of an existing file (type and creator 0); fnfErr when it is missing,
// notAFileErr for a folder.
TOOLBOX_API OSErr FSpGetFInfo(const FSSpec* location, FInfo* info);

// Creates an empty file; dupFNErr when an item of that name exists.
TOOLBOX_API OSErr FSpCreate(const FSSpec* location, OSType creator, OSType fileType, SInt16 scriptTag);
// Creates a folder (mode 0777 less the umask); createdDirID receives 0 (folders have no ids
// here).
TOOLBOX_API OSErr FSpDirCreate(const FSSpec* location, SInt16 scriptTag, SInt32* createdDirID);
// Deletes a file or an empty folder (a symbolic link is deleted, not followed).
TOOLBOX_API OSErr FSpDelete(const FSSpec* location);

// FSGetCatalogInfo with the item's file location as well: fileLocation, when given,
// receives the location of the referenced item (its canonical folder and name). The name as
// UTF-16 is not offered: outName must be null (paramErr otherwise).
TOOLBOX_API OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                   FSCatalogInfo* catalogInfo, HFSUniStr255* outName, FSSpec* fileLocation,
                                   FSRef* parentRef);
// A new alias handle for the existing item target names (fnfErr when it is missing). Our
// aliases hold absolute paths, so fromFile (relative resolution) is not used.
TOOLBOX_API OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);

namespace toolbox::files {

// The location of path (UTF-8): its folder must exist (bdNamErr otherwise); exists answers
// whether the item does. A path ending in "/" names its last folder.
TOOLBOX_API OSErr MakeLocationFromPath(std::string_view path, FSSpec& location, bool* exists = nullptr);
// The path a location names: its folder's path, "/", its name.
TOOLBOX_API OSErr PathFromLocation(const FSSpec& location, std::string& path);
// Makes the item a file holding exactly bytes, through a temporary file renamed over it
// (see the file comment). notAFileErr when the item is a folder.
TOOLBOX_API OSErr ReplaceFileContents(const FSSpec& location, std::span<const unsigned char> bytes);
// The same with the bytes written by write into the temporary file's descriptor (open for
// writing, at its start); a status other than noErr from write leaves the item as it was.
TOOLBOX_API OSErr ReplaceFileWith(const FSSpec& location, const std::function<OSErr(int fd)>& write);

} // namespace toolbox::files
