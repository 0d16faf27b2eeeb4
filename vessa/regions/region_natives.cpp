// cRegion's set algebra and questions: natives that change self's region in place (and
// so reset COORDINATES), and natives that only look at it.

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "regions/region_objects.h"

using namespace vessa;
using namespace vessa::regions;

namespace {

// self's region := operation(self's region, other's region), then COORDINATES := NONE.
void combineWithArgument(qel::Machine* machine, void (*operation)(RgnHandle, RgnHandle, RgnHandle)) {
    RgnHandle self = selfRegion(machine);
    RgnHandle other = argumentRegion(machine, 1);
    operation(self, other, self);
    resetCoordinates(machine);
    answerNone(machine);
}

// A region of the rectangle in INTEGER arguments 1 to 4, disposed of with its owner.
OwnedRegion rectangleRegion(qel::Machine* machine) {
    Rect rect = rectangleArguments(machine, 1);
    OwnedRegion region = newRegion(machine);
    RectRgn(region.get(), &rect);
    return region;
}

} // namespace

// ADD(other): self's region becomes the union of both.
QEL_NATIVE(cRegionAdd) {
    combineWithArgument(machine, UnionRgn);
}

// CLIP: the current port's clip becomes a copy of self's region.
QEL_NATIVE(cRegionClip) {
    SetClip(selfRegion(machine));
    answerNone(machine);
}

// CROSS(other): true when the two regions share area.
QEL_NATIVE(cRegionCross) {
    RgnHandle self = selfRegion(machine);
    RgnHandle other = argumentRegion(machine, 1);
    OwnedRegion common = newRegion(machine);
    SectRgn(self, other, common.get());
    answerBoolean(machine, !EmptyRgn(common.get()));
}

// CROSSRECTANGLE(x, y, width, height): true when self's region and the rectangle share area.
QEL_NATIVE(cRegionCrossRectangle) {
    RgnHandle self = selfRegion(machine);
    OwnedRegion common = rectangleRegion(machine);
    SectRgn(common.get(), self, common.get());
    answerBoolean(machine, !EmptyRgn(common.get()));
}

// EMPTY: self's region becomes empty.
QEL_NATIVE(cRegionEmpty) {
    SetEmptyRgn(selfRegion(machine));
    resetCoordinates(machine);
    answerNone(machine);
}

// EQUAL(other): true when both regions cover the same points.
QEL_NATIVE(cRegionEqual) {
    RgnHandle self = selfRegion(machine);
    answerBoolean(machine, EqualRgn(self, argumentRegion(machine, 1)));
}

// EQUALRECTANGLE(x, y, width, height): true when self's region is that rectangle.
QEL_NATIVE(cRegionEqualRectangle) {
    RgnHandle self = selfRegion(machine);
    OwnedRegion rectangle = rectangleRegion(machine);
    answerBoolean(machine, EqualRgn(self, rectangle.get()));
}

// HIT(x, y): true when the pixel at (x, y) lies in self's region (half-open pixels).
QEL_NATIVE(cRegionHit) {
    RgnHandle self = selfRegion(machine);
    Point point{coordinateArgument(machine, 2), coordinateArgument(machine, 1)};
    answerBoolean(machine, PtInRgn(point, self));
}

// INTERSECT(other): self's region becomes the intersection.
QEL_NATIVE(cRegionIntersect) {
    combineWithArgument(machine, SectRgn);
}

// INVERT(other): self's region becomes the exclusive-or of both.
QEL_NATIVE(cRegionInvert) {
    combineWithArgument(machine, XorRgn);
}

// ISEMPTY: true when self's region has no area.
QEL_NATIVE(cRegionIsEmpty) {
    answerBoolean(machine, EmptyRgn(selfRegion(machine)));
}

// MOVE(dx, dy): moves self's region.
QEL_NATIVE(cRegionMove) {
    RgnHandle self = selfRegion(machine);
    OffsetRgn(self, coordinateArgument(machine, 1), coordinateArgument(machine, 2));
    resetCoordinates(machine);
    answerNone(machine);
}

// SCALE(fromWidth, fromHeight, toWidth, toHeight): maps self's region from the first
// rectangle at (0, 0) to the second. Equal rectangles or an empty source change nothing;
// an empty destination empties the region.
QEL_NATIVE(cRegionScale) {
    RgnHandle self = selfRegion(machine);
    Rect source = rectangleAt(0, 0, coordinateArgument(machine, 1), coordinateArgument(machine, 2));
    Rect destination = rectangleAt(0, 0, coordinateArgument(machine, 3), coordinateArgument(machine, 4));
    if (!EqualRect(&source, &destination) && !EmptyRect(&source)) {
        if (EmptyRect(&destination))
            SetEmptyRgn(self);
        else
            MapRgn(self, &source, &destination);
    }
    resetCoordinates(machine);
    answerNone(machine);
}

// SET(other): self's region becomes a copy of other's.
QEL_NATIVE(cRegionSet) {
    RgnHandle self = selfRegion(machine);
    CopyRgn(argumentRegion(machine, 1), self);
    resetCoordinates(machine);
    answerNone(machine);
}

// SETRECTANGLE(x, y, width, height): self's region becomes the rectangle.
QEL_NATIVE(cRegionSetRectangle) {
    RgnHandle self = selfRegion(machine);
    Rect rect = rectangleArguments(machine, 1);
    RectRgn(self, &rect);
    resetCoordinates(machine);
    answerNone(machine);
}

// SUBTRACT(other): self's region loses other's area.
QEL_NATIVE(cRegionSubtract) {
    combineWithArgument(machine, DiffRgn);
}
