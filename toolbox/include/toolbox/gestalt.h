// Gestalt: what the system offers, asked by selector.
#pragma once

#include <toolbox/types.h>

// Selectors.
inline constexpr OSType gestaltQuickdrawTextFeatures = MakeFourCharCode("qdtf");

// Bits (as masks) of the gestaltQuickdrawTextFeatures answer.
enum : SInt32 {
    gestaltAntialiasedTextMask = 0x2 // text can be drawn antialiased (it always is here)
};

enum : OSErr {
    gestaltUndefSelectorErr = -5551 // no such selector
};

// The answer for selector into *response; gestaltUndefSelectorErr (response untouched)
// for a selector we do not know, paramErr for a null response.
TOOLBOX_API OSErr Gestalt(OSType selector, SInt32* response);
