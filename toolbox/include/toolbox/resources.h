// Resource Manager: typed, numbered blocks of data (string lists, menus, dialogs,
// pictures, error tables) read from one human-readable resource file per bundle.
//
// A resource file is text (see toolbox/resources/FORMAT.md). Opening it parses the
// whole file at once and builds every resource's bytes in the exact big-endian
// layout the natives expect ('STR#' is a 16-bit count followed by length-prefixed
// strings, and so on), so a malformed file is refused at open time with a message
// naming the file and line, never half-used later.
//
// Open files form a chain, newest on top. GetResource starts at the current file
// and walks toward the older files; Get1Resource looks in the current file only.
// OpenResFile makes the opened file current. A resource's handle is made on first
// use and then shared by every caller until ReleaseResource disposes it (the next
// GetResource makes a fresh one), DetachResource hands it over to the caller (who
// disposes it with DisposeHandle), or CloseResFile disposes it with its file.
// Callers must not dispose an attached resource handle themselves.
//
// Every call sets the result that ResError reads (noErr on success); ResErrorMessage
// gives the text of the last failure, e.g. "Show.resources:12: unknown field 'titel'".
// The calls are safe from any thread: the chain is process-wide and locked, the result
// of the last call is kept per thread. A handle got from the chain stays valid only
// until some thread releases it or closes its file.
#pragma once

#include <toolbox/types.h>

#include <span>
#include <string>
#include <string_view>

// Resource Manager result codes (OSErr values).
enum : OSErr {
    resNotFound = -192,  // no resource of that type and ID in the searched files
    resFNotFound = -193, // the resource file does not exist or the reference number is not open
    mapReadErr = -199    // the resource file could not be read or is malformed
};

// Reference number of an open resource file; kResFileNotOpened on failure.
using ResFileRefNum = SInt16;
inline constexpr ResFileRefNum kResFileNotOpened = -1;

// Four-character types of the resources whose layouts the Resource Manager builds.
inline constexpr ResType kStringListResourceType = MakeFourCharCode("STR#");
inline constexpr ResType kStringResourceType = MakeFourCharCode("STR ");
inline constexpr ResType kErrorRangeResourceType = MakeFourCharCode("QERR");
inline constexpr ResType kMenuResourceType = MakeFourCharCode("MENU");
inline constexpr ResType kMenuBarResourceType = MakeFourCharCode("MBAR");
inline constexpr ResType kDialogResourceType = MakeFourCharCode("DLOG");
inline constexpr ResType kAlertResourceType = MakeFourCharCode("ALRT");
inline constexpr ResType kItemListResourceType = MakeFourCharCode("DITL");
inline constexpr ResType kControlResourceType = MakeFourCharCode("CNTL");
inline constexpr ResType kPictureResourceType = MakeFourCharCode("PICT");

// Result of the last Resource Manager call made by this thread.
TOOLBOX_API OSErr ResError();
// Text of the last failure, with file name and line where it came from a resource file;
// empty when the last call succeeded.
TOOLBOX_API std::string ResErrorMessage();

// Opens and parses the resource file at path, puts it on top of the chain and makes
// it current. Opening a path that is already open makes that file current again and
// answers its reference number. Answers kResFileNotOpened on failure (see ResError).
TOOLBOX_API ResFileRefNum OpenResFile(std::string_view path);
// Closes an open file and disposes every handle of it that was not detached. When it
// was the current file, the newest remaining file becomes current.
TOOLBOX_API void CloseResFile(ResFileRefNum refNum);
// Makes an open file the current one, where searches start.
TOOLBOX_API void UseResFile(ResFileRefNum refNum);
// The current file, or kResFileNotOpened when no file is open.
TOOLBOX_API ResFileRefNum CurResFile();
// The path an open file was opened with; empty (and resFNotFound) when it is not open.
TOOLBOX_API std::string GetResFilePath(ResFileRefNum refNum);

// The resource of that type and ID from the current file or an older one; null when
// none has it (resNotFound) or no memory is left (memFullErr).
TOOLBOX_API Handle GetResource(ResType type, SInt16 id);
// The resource of that type and ID from the current file only.
TOOLBOX_API Handle Get1Resource(ResType type, SInt16 id);
// Checks that handle is an attached resource; its data is always present once got.
TOOLBOX_API void LoadResource(Handle handle);
// Disposes an attached resource handle; the next GetResource makes a new one.
TOOLBOX_API void ReleaseResource(Handle handle);
// Detaches a resource handle from its file: the caller now owns and disposes it.
TOOLBOX_API void DetachResource(Handle handle);
// Type, ID and name (a length-prefixed string) of an attached resource handle.
TOOLBOX_API void GetResInfo(Handle handle, SInt16* id, ResType* type, std::span<unsigned char, 256> name);

// Item index (counted from 1) of string list strListID as a length-prefixed string;
// an empty string when the list is missing or the index is out of range.
TOOLBOX_API void GetIndString(std::span<unsigned char, 256> theString, SInt16 strListID, SInt16 index);
