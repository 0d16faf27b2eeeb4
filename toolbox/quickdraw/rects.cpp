// Rectangle and point arithmetic with QuickDraw's rules: 16-bit coordinates that wrap,
// half-open pixels, and (0, 0, 0, 0) for a result without area.
#include "quickdraw/mapping.h"

#include <toolbox/quickdraw.h>

#include <algorithm>

// Keeps the low 16 bits, which is how every coordinate sum wraps.
static SInt16 Wrap(int value) {
    return static_cast<SInt16>(static_cast<UInt16>(value));
}

// Sets the rectangle from its left, top, right and bottom.
void SetRect(Rect* rect, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    if (rect == nullptr) return;
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
}

// Moves the rectangle.
void OffsetRect(Rect* rect, SInt16 dh, SInt16 dv) {
    if (rect == nullptr) return;
    rect->left = Wrap(rect->left + dh);
    rect->right = Wrap(rect->right + dh);
    rect->top = Wrap(rect->top + dv);
    rect->bottom = Wrap(rect->bottom + dv);
}

// Shrinks or grows the rectangle; a result without area becomes (0, 0, 0, 0).
void InsetRect(Rect* rect, SInt16 dh, SInt16 dv) {
    if (rect == nullptr) return;
    rect->left = Wrap(rect->left + dh);
    rect->right = Wrap(rect->right - dh);
    rect->top = Wrap(rect->top + dv);
    rect->bottom = Wrap(rect->bottom - dv);
    if (EmptyRect(rect)) *rect = Rect{};
}

// Intersection of two rectangles; (0, 0, 0, 0) and false when they share no area.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result) {
    if (a == nullptr || b == nullptr || result == nullptr) return false;
    Rect section{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                 std::min(a->right, b->right)};
    if (EmptyRect(&section)) {
        *result = Rect{};
        return false;
    }
    *result = section;
    return true;
}

// Smallest rectangle holding both (an empty rectangle still counts with its coordinates).
void UnionRect(const Rect* a, const Rect* b, Rect* result) {
    if (a == nullptr || b == nullptr || result == nullptr) return;
    *result = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                   std::max(a->right, b->right)};
}

// True when the rectangle has no area.
Boolean EmptyRect(const Rect* rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

// True when all four coordinates match.
Boolean EqualRect(const Rect* a, const Rect* b) {
    if (a == nullptr || b == nullptr) return false;
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// True when the pixel at point lies in the rectangle.
Boolean PtInRect(Point point, const Rect* rect) {
    if (rect == nullptr) return false;
    return point.h >= rect->left && point.h < rect->right && point.v >= rect->top && point.v < rect->bottom;
}

// Sets a point.
void SetPt(Point* point, SInt16 h, SInt16 v) {
    if (point == nullptr) return;
    point->h = h;
    point->v = v;
}

// Maps a point from the source rectangle onto the destination, scaling each axis.
void MapPt(Point* point, const Rect* source, const Rect* destination) {
    if (point == nullptr || source == nullptr || destination == nullptr) return;
    long sourceWidth = source->right - source->left, sourceHeight = source->bottom - source->top;
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    using toolbox::quickdraw::MapCoordinate;
    point->h = static_cast<SInt16>(MapCoordinate(point->h, source->left, sourceWidth, destination->left,
                                                 destination->right - destination->left));
    point->v = static_cast<SInt16>(MapCoordinate(point->v, source->top, sourceHeight, destination->top,
                                                 destination->bottom - destination->top));
}

// Maps both corners of a rectangle from the source rectangle onto the destination.
void MapRect(Rect* rect, const Rect* source, const Rect* destination) {
    if (rect == nullptr) return;
    Point topLeft{rect->top, rect->left}, bottomRight{rect->bottom, rect->right};
    MapPt(&topLeft, source, destination);
    MapPt(&bottomRight, source, destination);
    *rect = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}
