// Gestalt: the fixed answers this platform gives.
#include <toolbox/gestalt.h>

OSErr Gestalt(OSType selector, SInt32* response) {
    if (response == nullptr) return paramErr;
    if (selector == gestaltQuickdrawTextFeatures) {
        // FreeType renders every glyph with coverage, so text is always antialiased.
        *response = gestaltAntialiasedTextMask;
        return noErr;
    }
    if (selector == gestaltQuickTimeVersion) {
        *response = kQuickTimeVersion;
        return noErr;
    }
    return gestaltUndefSelectorErr;
}
