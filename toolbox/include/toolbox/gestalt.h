// Gestalt: what the system offers, asked by selector.
#pragma once

#include <toolbox/types.h>

// Selectors.
inline constexpr OSType gestaltQuickdrawTextFeatures = MakeFourCharCode("qdtf");
inline constexpr OSType gestaltQuickTimeVersion = MakeFourCharCode("qtim");
inline constexpr OSType gestaltSystemVersion = MakeFourCharCode("sysv");
inline constexpr OSType gestaltContextualMenuAttr = MakeFourCharCode("cmnu");

// The answer for gestaltSystemVersion: one fixed version word, 0x1040 (disc burning asks for
// at least 0x1020 and the web view for 0x1030).
inline constexpr SInt32 kSystemVersion = 0x1040;
// Bit of the gestaltContextualMenuAttr answer: ContextualMenuSelect is there.
inline constexpr SInt32 gestaltContextualMenuTrapAvailable = 1;

// Bits (as masks) of the gestaltQuickdrawTextFeatures answer.
enum : SInt32 {
    gestaltAntialiasedTextMask = 0x2 // text can be drawn antialiased (it always is here)
};

// The answer for gestaltQuickTimeVersion: major, minor and bug-fix digits in the high 16
// bits (7.0.0) and the release stage 0x80 (final) above a zero build number. The hosts
// require more than 0x05007FFF (authoring) and 0x05027FFF (player).
inline constexpr SInt32 kQuickTimeVersion = 0x07008000;

enum : OSErr {
    gestaltUndefSelectorErr = -5551 // no such selector
};

// The answer for selector into *response; gestaltUndefSelectorErr (response untouched)
// for a selector we do not know, paramErr for a null response.
TOOLBOX_API OSErr Gestalt(OSType selector, SInt32* response);

namespace toolbox::gestalt {

// Makes Gestalt answer selector with response, or fail with failure when it is not noErr,
// until ResetAnswers; for tests of what a program does on another system.
TOOLBOX_API void SetAnswer(OSType selector, SInt32 response, OSErr failure = noErr);
// Back to the fixed answers.
TOOLBOX_API void ResetAnswers();

} // namespace toolbox::gestalt
