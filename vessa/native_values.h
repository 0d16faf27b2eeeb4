// QuickDraw values from qel values, for the host natives: 16-bit coordinates,
// rectangles, colours, and INTEGER fields and arguments checked for their tag.
//
// QuickDraw coordinates are signed 16-bit: a native takes the low 16 bits of each
// INTEGER, and sums wrap at 16 bits. A rectangle crosses from qel as four INTEGERs x, y,
// width and height: left x, top y, right x + width, bottom y + height. A colour is three
// INTEGERs 0 to 255, each shifted left by 8 into a 16-bit component (255 gives 0xFF00).
// Every reader raises kRuntimeFailure for a value of the wrong tag.
#pragma once

#include <toolbox/types.h>

#include <cstdint>
#include <span>

#include "qel/machine.h"
#include "qel/value.h"

namespace vessa {

// Argument n (1 first) of the running native, of any tag; kRuntimeFailure when absent.
qel::Value argumentAt(qel::Machine* machine, int n);
// The low 16 bits of INTEGER argument n.
SInt16 coordinateArgument(qel::Machine* machine, int n);
// The rectangle of the INTEGER arguments first to first + 3 (x, y, width, height).
Rect rectangleArguments(qel::Machine* machine, int first);
// The rectangle at (left, top), width wide and height high, each sum wrapping at 16 bits.
Rect rectangleAt(SInt16 left, SInt16 top, SInt16 width, SInt16 height);

// The INTEGER field `id` of object.
int32_t integerField(qel::Machine* machine, qel::Value object, uint16_t id);
// A QuickDraw component of a colour value 0 to 255 (kept to 16 bits).
UInt16 colourComponent(int32_t value);
// The colour of object's three INTEGER fields red, green and blue.
RGBColor colourOfFields(qel::Machine* machine, qel::Value object, uint16_t red, uint16_t green,
                        uint16_t blue);

// The 4-byte elements of a vector (VECTOR, INTEGERS, REALS...), locked for the scope: the
// machine collects nothing until the lock ends, so the elements stay where they are.
// Anything but such a vector raises kRuntimeFailure.
class LockedVector {
  public:
    LockedVector(qel::Machine* machine, qel::Value vector);
    ~LockedVector();
    LockedVector(const LockedVector&) = delete;
    LockedVector& operator=(const LockedVector&) = delete;
    std::span<int32_t> elements() const { return elements_; }

  private:
    qel::Machine* machine_;
    std::span<int32_t> elements_;
};

} // namespace vessa
