// Drawing a layer's offscreen into a stage (see layer_drawing.h).
#include "drawing/layer_drawing.h"

#include <toolbox/image_compression.h>
#include <toolbox/quickdraw.h>

#include <memory>

namespace stratum {

namespace {

// Sets the current port's operation or back colour for a scope and restores it after.
class ColourScope {
  public:
    enum class Which { Operation, Back };
    ColourScope(Which which, const RGBColor& colour) : which_(which) {
        GrafPtr port = CurrentPort();
        saved_ = which == Which::Operation ? port->opColor : port->backColor;
        Apply(colour);
    }
    ~ColourScope() { Apply(saved_); }
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;

  private:
    void Apply(const RGBColor& colour) const {
        if (which_ == Which::Operation)
            OpColor(&colour);
        else
            RGBBackColor(&colour);
    }
    Which which_;
    RGBColor saved_{};
};

struct HandleDisposer {
    void operator()(Handle handle) const { DisposeHandle(handle); }
};

bool IsAlphaMode(SInt16 mode) {
    return mode == graphicsModeStraightAlpha || mode == graphicsModePreWhiteAlpha ||
           mode == graphicsModePreBlackAlpha || mode == graphicsModeStraightAlphaBlend ||
           mode == graphicsModePreMulColorAlpha;
}

} // namespace

bool ModeTakesColour(SInt16 mode) {
    return mode == blend || mode == transparent || mode == graphicsModeStraightAlphaBlend ||
           mode == graphicsModePreMulColorAlpha;
}

bool DrawLayerOffscreen(GWorldPtr layer, GWorldPtr stage, const Rect& source, const Rect& destination,
                        SInt16 mode, const RGBColor& colour, RgnHandle clip) {
    const ColourScope::Which which =
        mode == transparent ? ColourScope::Which::Back : ColourScope::Which::Operation;
    std::unique_ptr<ColourScope> scope;
    if (ModeTakesColour(mode)) scope = std::make_unique<ColourScope>(which, colour);
    if (IsAlphaMode(mode)) {
        ImageDescriptionHandle made = nullptr;
        Ptr address = nullptr;
        if (MakeImageDescriptionInPlace(layer, &source, &made, &address) != noErr) return false;
        std::unique_ptr<char*, HandleDisposer> description(made);
        return DecompressImage(address, made, GetGWorldPixMap(stage), nullptr, &destination, mode, clip) ==
               noErr;
    }
    CopyBits(GetPortBitMapForCopyBits(layer), GetPortBitMapForCopyBits(stage), &source, &destination, mode,
             clip);
    return QDError() == noErr;
}

} // namespace stratum
