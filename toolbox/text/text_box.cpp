// TXNDrawCFStringTextBox: one line of UTF-8 text erased and drawn into a box.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/text.h>
#include <toolbox/text_boxes.h>

#include <algorithm>
#include <limits>

OSStatus TXNDrawCFStringTextBox(std::string_view text, const Rect* box) {
    if (box == nullptr) return paramErr;
    CGrafPtr port = nullptr;
    GetGWorld(&port, nullptr);
    if (port == nullptr) return qdNoPortErr;
    if (EmptyRect(box)) return noErr;
    // Clip to the box within the caller's clip, and put clip and pen back afterwards.
    RgnHandle savedClip = NewRgn(), boxRegion = NewRgn();
    if (savedClip == nullptr || boxRegion == nullptr) {
        if (savedClip) DisposeRgn(savedClip);
        if (boxRegion) DisposeRgn(boxRegion);
        return memFullErr;
    }
    GetClip(savedClip);
    RectRgn(boxRegion, box);
    SectRgn(boxRegion, savedClip, boxRegion);
    SetClip(boxRegion);
    Point savedPen;
    GetPen(&savedPen);

    EraseRect(box);
    FontInfo info;
    GetFontInfo(&info);
    MoveTo(box->left, static_cast<SInt16>(box->top + info.ascent));
    auto length = static_cast<SInt16>(std::min<std::size_t>(text.size(), std::numeric_limits<SInt16>::max()));
    DrawText(text.data(), 0, length);

    MoveTo(savedPen.h, savedPen.v);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    DisposeRgn(boxRegion);
    return noErr;
}
