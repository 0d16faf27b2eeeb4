// Which graphics modes weigh by alpha or draw with a colour, and the scope that gives the
// current port a mode's colour (see image_compression.h).
#include <toolbox/image_compression.h>

bool IsAlphaGraphicsMode(SInt16 mode) {
    return mode == graphicsModeStraightAlpha || mode == graphicsModePreWhiteAlpha ||
           mode == graphicsModePreBlackAlpha || mode == graphicsModeStraightAlphaBlend ||
           mode == graphicsModePreMulColorAlpha;
}

bool GraphicsModeTakesColour(SInt16 mode) {
    return mode == blend || mode == transparent || mode == graphicsModeStraightAlphaBlend ||
           mode == graphicsModePreMulColorAlpha;
}

GraphicsModeColourScope::GraphicsModeColourScope(SInt16 mode, const RGBColor& colour) {
    // Without a port the reads leave saved_ as it is and the writes only report qdNoPortErr.
    GrafPtr port = CurrentPort();
    if (!GraphicsModeTakesColour(mode)) return;
    if (mode == transparent) {
        which_ = Which::Background;
        GetPortBackColor(port, &saved_);
        RGBBackColor(&colour);
    } else {
        which_ = Which::Operation;
        GetPortOpColor(port, &saved_);
        OpColor(&colour);
    }
}

GraphicsModeColourScope::~GraphicsModeColourScope() {
    if (which_ == Which::Operation) OpColor(&saved_);
    if (which_ == Which::Background) RGBBackColor(&saved_);
}
