// The sixteen shapes of the region transitions (see step_shapes.h).
#include "transitions/step_shapes.h"

#include <toolbox/quickdraw.h>

#include <span>

namespace vessa::transitions {

namespace {

// r and the time of one step, with the shapes' arithmetic.
struct Step {
    int64_t L, T, R, B, W, H;
    int64_t t, d;
    Step(const Rect& r, int32_t time, int32_t duration)
        : L(r.left), T(r.top), R(r.right), B(r.bottom), W(R - L), H(B - T), t(time), d(duration) {}
    int64_t p(int64_t x) const { return x * t / d; }
    int64_t q(int64_t x) const { return x * (d - t) / d; }
};

// The rectangle (left, top, right, bottom), each kept to 16 bits.
Rect rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return Rect{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(bottom),
                static_cast<SInt16>(right)};
}

// shape := the rectangle.
void single(RgnHandle shape, const Rect& area) {
    RectRgn(shape, &area);
}

// shape := the union of the rectangles (which do not overlap), recorded as their framed
// outlines.
void several(RgnHandle shape, std::span<const Rect> areas) {
    OpenRgn();
    for (const Rect& area : areas)
        FrameRect(&area);
    CloseRgn(shape);
}

// Ten bands across / 8 thick, laid from the start of the across axis; even ones reach
// k = p(along) from the start of the along axis, odd ones back from its end. Below 8 units
// across the bands are 0 thick and nothing shows; what lies past ten bands never does.
// horizontal: the bands are rows (across is the height, along the width).
void comb(RgnHandle shape, const Rect& r, int32_t t, int32_t d, bool horizontal) {
    const Step s(r, t, d);
    const int64_t band = (horizontal ? s.H : s.W) / 8, k = s.p(horizontal ? s.W : s.H);
    const int64_t acrossStart = horizontal ? s.T : s.L;
    const int64_t alongStart = horizontal ? s.L : s.T, alongEnd = horizontal ? s.R : s.B;
    std::array<Rect, 10> bands;
    for (int64_t j = 0; j < 10; ++j) {
        const int64_t from = acrossStart + j * band, to = from + band;
        const int64_t near = j % 2 == 0 ? alongStart : alongEnd - k,
                      far = j % 2 == 0 ? alongStart + k : alongEnd;
        bands[j] = horizontal ? rect(near, from, far, to) : rect(from, near, to, far);
    }
    several(shape, bands);
}

// Ten strips H / 8 high from the top; even ones p(W) wide from the left, odd ones from the
// right.
void combHorizontal(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    comb(shape, r, t, d, true);
}

// Ten columns W / 8 wide from the left; even ones p(H) high from the top, odd ones from
// the bottom.
void combVertical(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    comb(shape, r, t, d, false);
}

// The frame between r and r inset by p(W) / 2 and p(H) / 2. An inset that leaves nothing
// makes the inner rectangle (0, 0, 0, 0) (InsetRect), so at t = d with an even side the
// band (L, 0, R, B) covers r.
void irisClose(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    Rect inner = r;
    InsetRect(&inner, static_cast<SInt16>(s.p(s.W) / 2), static_cast<SInt16>(s.p(s.H) / 2));
    const Rect bands[] = {rect(s.L, s.T, s.R, inner.top), rect(s.L, inner.bottom, s.R, s.B),
                          rect(s.L, inner.top, inner.left, inner.bottom),
                          rect(inner.right, inner.top, s.R, inner.bottom)};
    several(shape, bands);
}

// r inset by q(W) / 2 and q(H) / 2.
void irisOpen(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    Rect inner = r;
    InsetRect(&inner, static_cast<SInt16>(s.q(s.W) / 2), static_cast<SInt16>(s.q(s.H) / 2));
    single(shape, inner);
}

void wipeBottom(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.L, s.B - s.p(s.H), s.R, s.B));
}

void wipeBottomLeft(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.L, s.B - s.p(s.H), s.L + s.p(s.W), s.B));
}

void wipeBottomRight(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.R - s.p(s.W), s.B - s.p(s.H), s.R, s.B));
}

void wipeLeft(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.L, s.T, s.L + s.p(s.W), s.B));
}

void wipeRight(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.R - s.p(s.W), s.T, s.R, s.B));
}

void wipeTop(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.L, s.T, s.R, s.T + s.p(s.H)));
}

void wipeTopLeft(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.L, s.T, s.L + s.p(s.W), s.T + s.p(s.H)));
}

void wipeTopRight(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    single(shape, rect(s.R - s.p(s.W), s.T, s.R, s.T + s.p(s.H)));
}

// Both sides h = p(W) / 2 wide; an odd width leaves the middle column.
void wipeHorizontalClose(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    const int64_t h = s.p(s.W) / 2;
    const Rect sides[] = {rect(s.L, s.T, s.L + h, s.B), rect(s.R - h, s.T, s.R, s.B)};
    several(shape, sides);
}

void wipeHorizontalOpen(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    const int64_t centre = (s.L + s.R) / 2, h = s.p(s.W) / 2;
    single(shape, rect(centre - h, s.T, centre + h, s.B));
}

// Top and bottom h = p(H) / 2 high; an odd height leaves the middle row.
void wipeVerticalClose(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    const int64_t h = s.p(s.H) / 2;
    const Rect sides[] = {rect(s.L, s.T, s.R, s.T + h), rect(s.L, s.B - h, s.R, s.B)};
    several(shape, sides);
}

void wipeVerticalOpen(RgnHandle shape, const Rect& r, int32_t t, int32_t d) {
    const Step s(r, t, d);
    const int64_t centre = (s.T + s.B) / 2, h = s.p(s.H) / 2;
    single(shape, rect(s.L, centre - h, s.R, centre + h));
}

} // namespace

const std::array<StepProcedure, 16> gStepProcs{
    combHorizontal,      combVertical,       irisClose,         irisOpen,         wipeBottom,  wipeBottomLeft,
    wipeBottomRight,     wipeLeft,           wipeRight,         wipeTop,          wipeTopLeft, wipeTopRight,
    wipeHorizontalClose, wipeHorizontalOpen, wipeVerticalClose, wipeVerticalOpen,
};

} // namespace vessa::transitions
