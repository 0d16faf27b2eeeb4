// File Manager: file references, their paths, minimal aliases, and the one table that
// turns a POSIX error number into the status every caller of the toolbox sees.
//
// An FSRef is 80 opaque bytes. Ours holds a tag and an id into a process-wide path
// table: FSPathMakeRef resolves a path to its canonical form (realpath: absolute, no "."
// or "..", symbolic links followed, no trailing "/") and hands out the id of that
// canonical path, the same id every time, so two references to one item are equal byte
// for byte. Ids are never reused while the process lives; the table grows by one entry
// per distinct item referenced. A reference stands for a path, not for a file's identity:
// an item renamed after the reference was made is no longer found through it.
//
// An alias (AliasHandle) is a Memory Manager handle holding a self-contained record of
// the target's canonical path, so it can be kept or sent in an Apple Event and resolved
// later, in this process or another; FSResolveAlias checks every size in it, because
// alias bytes may come from outside.
//
// Catalog calls look a name up in a folder, create files and folders by name and delete
// items; names cross as UTF-16 (at most 255 units) and must be names of one item: empty,
// ".", "..", or holding "/" or NUL give bdNamErr, so no name can reach outside its folder.
// A name that is a symbolic link names the link itself (the link is not followed), so
// deleting it removes the link, never what it points to.
//
// Forks: only the data fork exists (its name is empty). An open fork is a refnum in a
// process-wide table; reads and writes take a position mode, and noCacheMask in it asks
// that the bytes moved do not stay in the system's file cache (see FSReadFork). A read
// that meets the end of the file reports eofErr with the bytes it did read.
//
// Every failing system call reports OSStatusFromErrno(errno). All calls are safe from any
// thread.
#pragma once

#include <toolbox/memory.h>
#include <toolbox/types.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// File Manager results (OSErr values); the errno table maps onto these.
enum : OSErr {
    dskFulErr = -34,        // ENOSPC, EDQUOT: no room left on the volume
    bdNamErr = -37,         // ENAMETOOLONG: a name or path too long (also a path buffer too small)
    tmfoErr = -42,          // EMFILE, ENFILE: too many files open
    fnfErr = -43,           // ENOENT: no such file or folder
    wPrErr = -44,           // EROFS: the volume is read-only
    fBsyErr = -47,          // EBUSY, ETXTBSY, ENOTEMPTY: the item is in use or the folder not empty
    dupFNErr = -48,         // EEXIST: an item of that name exists
    dirNFErr = -120,        // ENOTDIR: a folder on the path is not a folder
    notAFileErr = -1302,    // EISDIR: a folder where a file was expected
    errFSBadFSRef = -1401,  // the FSRef is not a reference this process made
    afpAccessDenied = -5000 // EACCES, EPERM: not allowed
};

// Fork results (OSErr values).
enum : OSErr {
    eofErr = -39,              // a read met the end of the file
    posErr = -40,              // a position before the start of the file
    wrPermErr = -61,           // the fork is not open for that (read or write)
    rfNumErr = -51,            // not the refnum of an open fork
    errFSForkNotFound = -1409, // a fork other than the data fork
    errFSBadPosMode = -1414    // a position mode we do not know
};

// A reference to an existing file or folder; two references to one item are equal byte
// for byte.
struct FSRef {
    UInt8 hidden[80];
};

// A handle holding an alias record (opaque bytes; see FSNewAliasMinimal).
using AliasHandle = Handle;

// The status of a POSIX error number, by the one table of the toolbox: ENOENT -43,
// ENOTDIR -120, EEXIST -48, EACCES/EPERM -5000, ENOSPC/EDQUOT -34, ENAMETOOLONG -37,
// EROFS -44, EBUSY/ETXTBSY/ENOTEMPTY -47, EMFILE/ENFILE -42, ENOMEM -108, EISDIR -1302,
// EINVAL -50, 0 noErr, any other -36 (ioErr).
TOOLBOX_API OSStatus OSStatusFromErrno(int errorNumber);

// Makes a reference to the existing item at path (UTF-8, NUL-terminated; relative paths
// start at the working folder); isDirectory, when given, tells whether it is a folder.
TOOLBOX_API OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// Writes the canonical path of a reference into path (maxPathSize bytes with the NUL);
// bdNamErr when it does not fit, the errno status when the item is gone.
TOOLBOX_API OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

// Makes a new alias handle for the referenced item; the caller disposes it (DisposeHandle).
TOOLBOX_API OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* alias);
// Resolves an alias to a reference to its target; fromFile (relative resolution) is not
// used, because our aliases hold absolute paths. wasChanged answers false: the record is
// never rewritten. paramErr for bytes that are not an alias record of ours.
TOOLBOX_API OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target,
                                 Boolean* wasChanged);

using UniChar = UInt16;             // one UTF-16 unit
using UniCharCount = unsigned long; // a number of UTF-16 units
using ItemCount = unsigned long;    // a number of items
using ByteCount = unsigned long;    // a number of bytes
using FSIORefNum = SInt16;          // an open fork

// A name of at most 255 UTF-16 units.
struct HFSUniStr255 {
    UInt16 length = 0;
    UniChar unicode[255] = {};
};

// What FSGetCatalogInfo fills (whichInfo bits) and its fields.
using FSCatalogInfoBitmap = UInt32;
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x02,
    kFSCatInfoVolume = 0x04,
    kFSCatInfoParentDirID = 0x08,
    kFSCatInfoNodeID = 0x10
};
enum : UInt16 { kFSNodeIsDirectoryMask = 0x10 };
struct FSCatalogInfo {
    UInt16 nodeFlags = 0;   // kFSNodeIsDirectoryMask for a folder (a link is not one)
    UInt32 parentDirID = 0; // node id of the folder holding the item
    UInt32 nodeID = 0;      // the item's node id: its inode number, low 32 bits
    SInt16 volume = 0;      // the volume holding the item (FSGetVolumeInfo)
};

// Changes of a folder that FNNotify announces.
using FNMessage = UInt32;
enum : FNMessage { kFNDirectoryModifiedMessage = 1 };

// Fork permissions and position modes.
enum : SInt8 { fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3, noCacheMask = 0x20 };

// Special folders FSFindFolder knows, and its domains (every domain is the user's here).
enum : OSType { kPreferencesFolderType = MakeFourCharCode("pref") };
enum : SInt16 { kOnAppropriateDisk = -32767, kUserDomain = -32763 };
enum : Boolean { kDontCreateFolder = false, kCreateFolder = true };

// Looks name up in the folder parentRef names; fnfErr when no item has that name.
TOOLBOX_API OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                                     UInt32 textEncodingHint, FSRef* newRef);
// The catalog information of an item (the fields whichInfo names) and, when parentRef is
// given, a reference to the folder holding it (the root holds itself).
TOOLBOX_API OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                   FSCatalogInfo* catalogInfo, FSRef* parentRef);

// ---- Volumes ----
//
// A volume is a mounted file system, found from an item's device; its reference number
// is a small number of this process, the same for every item on it. The file-system
// identifier tells what kind of volume it is: kFSIDISO9660 ('cu') for a CD-ROM's ISO 9660
// file system, 0 for every other kind. Tests stand a folder in for a volume of a kind of
// their choice (toolbox::files::StandInVolume), since they cannot mount one.
using FSVolumeRefNum = SInt16;
using FSVolumeInfoBitmap = UInt32;
enum : FSVolumeInfoBitmap { kFSVolInfoNone = 0, kFSVolInfoFSInfo = 0x8000 };
inline constexpr UInt16 kFSIDISO9660 = 0x6375;
struct FSVolumeInfo {
    UInt16 filesystemID = 0; // kFSIDISO9660, or 0
};
enum : OSErr { nsvErr = -35 }; // no such volume
// What the volume knows (volumeIndex 0: by volume; the name and root are not filled).
TOOLBOX_API OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                                  FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                                  FSRef* rootDirectory);

// ---- Catalog iterators ----
//
// An iterator walks the direct contents of a folder in the order the file system gives
// them ("." and ".." left out), one item or more per call; each item's reference names
// it as written (a symbolic link is not followed). The end of the folder is errFSNoMoreItems.
struct FSIteratorRecord;
using FSIterator = FSIteratorRecord*;
using FSIteratorFlags = UInt32;
enum : FSIteratorFlags { kFSIterateFlat = 0 };
enum : OSErr { errFSNoMoreItems = -1417, errFSBadIteratorFlags = -1413, errFSBadIterator = -1420 };
TOOLBOX_API OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags flags, FSIterator* iterator);
TOOLBOX_API OSErr FSCloseIterator(FSIterator iterator);
// The next items, at most maximumObjects: their references (and catalog information and
// names when asked for) into the arrays; actualObjects answers how many. containerChanged
// answers false. errFSNoMoreItems with the items found when the folder ends.
TOOLBOX_API OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects,
                                       ItemCount* actualObjects, Boolean* containerChanged,
                                       FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                                       FSRef* refs, void* locations, HFSUniStr255* names);

// ---- Alias files ----
//
// An alias file is a symbolic link here. FSResolveAliasFile makes ref name the item at the
// end of the chain (resolveAliasChains) or one link further; wasAliased tells whether ref
// named a link, targetIsFolder whether the item is a folder. fnfErr for a link to nothing,
// and for chains that loop.
TOOLBOX_API OSErr FSResolveAliasFile(FSRef* ref, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                     Boolean* wasAliased);

// Creates a folder, or an empty file, named name in parentRef; dupFNErr when an item of
// that name exists. newRef and newDirID (the new folder's node id) are filled when given.
TOOLBOX_API OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength,
                                           const UniChar* name, FSRef* newRef, UInt32* newDirID);
TOOLBOX_API OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                                      FSRef* newRef);
// Deletes a file, a link or an empty folder (fBsyErr for a folder that is not empty).
TOOLBOX_API OSErr FSDeleteObject(const FSRef* ref);
// Tells the windows showing a folder that it changed. Nothing here shows folders, so it
// only checks the reference.
TOOLBOX_API OSStatus FNNotify(const FSRef* ref, FNMessage message, UInt32 flags);
// The special folder folderType of the user: kPreferencesFolderType is $XDG_CONFIG_HOME
// when that is an absolute path, else ~/.config; created (with its parents, mode 0700)
// when missing and createFolder is set. fnfErr for any other folder type.
TOOLBOX_API OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

// The data fork's name: the empty name.
TOOLBOX_API OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
// Opens the data fork of a file (notAFileErr for a folder) for reading, writing or both;
// the fork's mark starts at 0. Opening a FIFO for reading waits for its writer.
TOOLBOX_API OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                             SInt8 permissions, FSIORefNum* forkRefNum);
TOOLBOX_API OSErr FSCloseFork(FSIORefNum forkRefNum);
// The fork's length in bytes.
TOOLBOX_API OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
// Sets the fork's length (the mark stays, unless it lies beyond the new end); growing
// reserves the space, so a full volume answers dskFulErr here and not in a later write.
TOOLBOX_API OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Moves the fork's mark.
TOOLBOX_API OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Reads requestCount bytes at the position the mode gives (fsAtMark: the mark; the
// offset is then not used), moving the mark past them; actualCount, when given, answers
// the bytes read. Fewer bytes than asked means the end was met: eofErr. With noCacheMask
// the bytes moved are dropped from the system's file cache as the transfer goes on, so a
// long copy does not push other files out of it.
TOOLBOX_API OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                             ByteCount requestCount, void* buffer, ByteCount* actualCount);
// Writes requestCount bytes the same way.
TOOLBOX_API OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                              ByteCount requestCount, const void* buffer, ByteCount* actualCount);

namespace toolbox::files {

// Makes the items in and under folder a volume of their own with the file-system
// identifier id, as if a disc were mounted there; a folder that does not exist is
// refused (fnfErr). EndVolumeStandIns ends them all.
TOOLBOX_API OSStatus StandInVolume(std::string_view folder, UInt16 id);
TOOLBOX_API void EndVolumeStandIns();
// FSPathMakeRef over a text (which must hold no NUL byte).
TOOLBOX_API OSStatus MakeRefFromPath(std::string_view path, FSRef& ref, bool* isDirectory = nullptr);
// FSRefMakePath into a string, without a length limit.
TOOLBOX_API OSStatus PathFromRef(const FSRef& ref, std::string& path);
// The bytes of an alias record for the referenced item.
TOOLBOX_API OSStatus MakeAliasBytes(const FSRef& target, std::vector<unsigned char>& bytes);
// Resolves the bytes of an alias record (from a handle or an Apple Event descriptor).
TOOLBOX_API OSStatus ResolveAliasBytes(std::span<const unsigned char> bytes, FSRef& target);
// The reference of a path taken as it is written: its folder resolved like
// MakeRefFromPath, its last name not followed when it is a link (see the catalog calls).
// fnfErr when nothing has that name.
TOOLBOX_API OSStatus MakeRefOfItem(std::string_view path, FSRef& ref);
// The UTF-8 text of a name of one item; bdNamErr for UTF-16 that is not valid or a name
// that is empty, ".", ".." or holds "/" or NUL.
TOOLBOX_API OSStatus NameFromUnicode(std::span<const UniChar> name, std::string& text);
// A new descriptor of an open fork's file (close-on-exec), which the caller owns and
// closes: it stays usable after the fork is closed. rfNumErr for a refnum not open.
TOOLBOX_API OSErr DuplicateForkDescriptor(FSIORefNum forkRefNum, int& descriptor);

} // namespace toolbox::files
