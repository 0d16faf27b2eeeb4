// Scrap Manager: the process's clipboard, a set of typed flavours each with its flags and
// bytes.
//
// GetCurrentScrap answers a reference to the clipboard as it is now; ClearCurrentScrap
// empties it and starts a new one, so a reference taken before the clear is refused
// (badScrapRefErr) by every call after it. A flavour is put once per clipboard
// (duplicateScrapFlavorErr after that); a flavour that is not there answers noTypeErr.
//
// Headless, the clipboard lives in this process only. While the SDL video subsystem runs
// (the sdl display backend), the 'TEXT' flavour mirrors the system clipboard: putting
// 'TEXT' also publishes its bytes, read in the system script (script.h: Mac Roman unless
// set), as UTF-8 text; and when another program has put text on the system clipboard
// since, GetCurrentScrap starts a new clipboard holding only that text as 'TEXT', in the
// system script with '?' for each character the script cannot express. While the system
// clipboard still holds what this process put, its own bytes come back unchanged. The X
// clipboard is served while SDL's events are pumped (PumpDisplayEvents, display.h).
// Calls are safe from any thread.
#pragma once

#include <toolbox/types.h>

// An opaque reference to one clipboard (it names the clipboard's generation).
using ScrapRef = struct OpaqueScrapRef*;
using ScrapFlavorType = FourCharCode;
using ScrapFlavorFlags = UInt32;

// Flavour flags.
enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0,
    kScrapFlavorMaskSenderOnly = 1, // only the putting process should read it
    kScrapFlavorMaskTranslated = 2  // the flavour was made by translation
};

inline constexpr ScrapFlavorType kScrapFlavorTypeText = MakeFourCharCode("TEXT");
inline constexpr ScrapFlavorType kScrapFlavorTypePicture = MakeFourCharCode("PICT");

enum : OSStatus {
    noTypeErr = -102,                 // the clipboard holds no flavour of that type
    badScrapRefErr = -4990,           // the reference is null or was taken before a clear
    duplicateScrapFlavorErr = -4989,  // the flavour is already on this clipboard
    nilScrapFlavorDataErr = -4994,    // data or size pointer is null where bytes are needed
    illegalScrapFlavorSizeErr = -4999 // a negative size
};

// *scrap := a reference to the current clipboard (paramErr for a null scrap).
TOOLBOX_API OSStatus GetCurrentScrap(ScrapRef* scrap);
// *flags := the flags of the flavour.
TOOLBOX_API OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags* flags);
// *byteCount := the flavour's size in bytes.
TOOLBOX_API OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* byteCount);
// Copies the flavour's bytes into destination: *byteCount holds the room there on entry and
// the bytes copied (at most the flavour's size) on return.
TOOLBOX_API OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* byteCount,
                                        void* destination);
// Empties the clipboard; references taken before are refused from now on.
TOOLBOX_API OSStatus ClearCurrentScrap();
// Adds a flavour of size bytes (copied) to the clipboard the reference names.
TOOLBOX_API OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags flags, Size size,
                                    const void* data);
