// cRegion's natives that give self a new region (INITIALIZEDATA and the four WITH...
// natives) and the one that disposes of it (TERMINATEDATA).

#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include <cstdint>
#include <vector>

#include "host_stub.h"
#include "native_support.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "regions/region_objects.h"

using namespace vessa;
using namespace vessa::regions;

namespace {

// The answer of the WITH... natives: self.
void answerSelf(qel::Machine* machine) {
    qel::fqAnswer(machine, selfOf(machine));
}

// The low 16 bits of the first count elements of vector, which must hold that many.
std::vector<SInt16> polygonCoordinates(qel::Machine* machine, qel::Value vector, int32_t count) {
    LockedVector locked(machine, vector);
    if (std::size_t(count) > locked.elements().size()) fqJump(machine, qel::kRuntimeFailure);
    std::vector<SInt16> coordinates;
    coordinates.reserve(std::size_t(count));
    for (int32_t element : locked.elements().first(std::size_t(count)))
        coordinates.push_back(static_cast<SInt16>(element));
    return coordinates;
}

// The recording (OpenRgn ... CloseRgn) that draw makes on the recording port, as a new
// region; raises kOutOfMemory when the recording could not be made.
template <typename Draw> OwnedRegion recordRegion(qel::Machine* machine, Draw&& draw) {
    OwnedRegion region = newRegion(machine);
    RecordingPort port(machine);
    OpenRgn();
    draw();
    CloseRgn(region.get());
    if (QDError() != noErr) fqJump(machine, qel::kOutOfMemory);
    return region;
}

} // namespace

// INITIALIZEDATA: DATA := a new empty region.
QEL_NATIVE(cRegionInitializeData) {
    storeNewRegion(machine, newRegion(machine));
    answerNone(machine);
}

// TERMINATEDATA: disposes of self's region; DATA := NONE, and the id is stale from then on.
QEL_NATIVE(cRegionTerminateData) {
    qel::Value self = selfOf(machine);
    RgnHandle region = regionOf(machine, self);
    uint32_t id = qel::fqGetField(machine, self, Q_DATA).payload;
    qel::fqPutField(machine, self, Q_DATA, gqVoid);
    fqReleaseHandle(machine, id, kRegionKind);
    DisposeRgn(region);
    answerNone(machine);
}

// WITHBITMAP(bits, rowBytes, width, height): DATA := the region of the set pixels of a
// 1-bit bitmap with bounds (0, 0, width, height). bits must be a live Memory Manager
// pointer block holding every row: sizes at least 0, rowBytes × height within the block
// and width within rowBytes × 8; anything else raises kRuntimeFailure.
QEL_NATIVE(cRegionWithBitMap) {
    qel::Value bits = qel::fqArgument(machine, 1, qel::kTagPointer);
    auto* block = static_cast<Ptr>(fqLookupHandle(machine, bits.payload, kPointerBlockKind));
    SInt16 rowBytes = coordinateArgument(machine, 2), width = coordinateArgument(machine, 3),
           height = coordinateArgument(machine, 4);
    if (rowBytes < 0 || width < 0 || height < 0 || int64_t{rowBytes} * height > GetPtrSize(block) ||
        width > int32_t{rowBytes} * 8)
        fqJump(machine, qel::kRuntimeFailure);
    BitMap bitmap;
    bitmap.baseAddr = block;
    bitmap.rowBytes = rowBytes;
    bitmap.bounds = Rect{0, 0, height, width};
    bitmap.pixelSize = 1;
    OwnedRegion region = newRegion(machine);
    BitMapToRegion(region.get(), &bitmap); // cannot fail on a bitmap checked as above
    storeNewRegion(machine, std::move(region));
    answerSelf(machine);
}

// WITHOVAL(x, y, width, height): DATA := the region of the oval inscribed in the rectangle.
QEL_NATIVE(cRegionWithOval) {
    Rect rect = rectangleArguments(machine, 1);
    storeNewRegion(machine, recordRegion(machine, [&] { FrameOval(&rect); }));
    answerSelf(machine);
}

// WITHPOLYGON(count, xs, ys): DATA := the region of the closed polygon through the first
// count points (xs[i], ys[i]). A count of 1 or less has no area: an empty region, and the
// vectors are not read. A count beyond either vector raises kRuntimeFailure.
QEL_NATIVE(cRegionWithPolygon) {
    int32_t count = qel::integerOf(qel::fqArgument(machine, 1, qel::kTagInteger));
    if (count <= 1) {
        storeNewRegion(machine, newRegion(machine));
        return answerSelf(machine);
    }
    std::vector<SInt16> xs = polygonCoordinates(machine, argumentAt(machine, 2), count);
    std::vector<SInt16> ys = polygonCoordinates(machine, argumentAt(machine, 3), count);
    storeNewRegion(machine, recordRegion(machine, [&] {
                       MoveTo(xs[0], ys[0]);
                       for (std::size_t index = 1; index < xs.size(); ++index)
                           LineTo(xs[index], ys[index]);
                       LineTo(xs[0], ys[0]);
                   }));
    answerSelf(machine);
}

// WITHRECTANGLE(x, y, width, height): DATA := the region of the rectangle.
QEL_NATIVE(cRegionWithRectangle) {
    Rect rect = rectangleArguments(machine, 1);
    OwnedRegion region = newRegion(machine);
    RectRgn(region.get(), &rect);
    storeNewRegion(machine, std::move(region));
    answerSelf(machine);
}
