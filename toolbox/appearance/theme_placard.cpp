// The theme placard (appearance.h): a framed flat panel in the state's greys.
#include <toolbox/appearance.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

namespace {

// Grey levels of a placard's face and frame for one state.
struct PlacardGreys {
    UInt16 face;
    UInt16 frame;
};

// The greys of a state, false for a state that has none.
bool GreysOf(ThemeDrawState state, PlacardGreys& greys) {
    switch (state) {
    case kThemeStateActive:
        greys = {0xDDDD, 0x8888};
        return true;
    case kThemeStateInactive:
        greys = {0xEEEE, 0xBBBB};
        return true;
    case kThemeStatePressed:
        greys = {0xBBBB, 0x5555};
        return true;
    default:
        return false;
    }
}

// Keeps the port's foreground colour, pen size and pen mode across a drawing.
class SavedPen {
  public:
    explicit SavedPen(GrafPtr port)
        : port_(port), colour_(port->foreColor), size_(port->penSize), mode_(port->penMode) {}
    ~SavedPen() {
        port_->foreColor = colour_;
        port_->penSize = size_;
        port_->penMode = mode_;
    }
    SavedPen(const SavedPen&) = delete;
    SavedPen& operator=(const SavedPen&) = delete;

  private:
    GrafPtr port_;
    RGBColor colour_;
    Point size_;
    SInt16 mode_;
};

} // namespace

OSStatus DrawThemePlacard(const Rect* bounds, ThemeDrawState state) {
    PlacardGreys greys{};
    if (bounds == nullptr || !GreysOf(state, greys)) return paramErr;
    GrafPtr port = CurrentPort();
    if (EmptyRect(bounds) || port == nullptr) return noErr;
    SavedPen saved(port);
    PenNormal();
    PenMode(patCopy);
    const RGBColor face{greys.face, greys.face, greys.face};
    const RGBColor frame{greys.frame, greys.frame, greys.frame};
    RGBForeColor(&face);
    PaintRect(bounds);
    RGBForeColor(&frame);
    FrameRect(bounds);
    return noErr;
}
