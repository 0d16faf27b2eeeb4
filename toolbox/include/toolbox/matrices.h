// Fixed-point numbers and QuickTime's 3 by 3 transformation matrices.
//
// Fixed is 16.16 (0x00010000 is 1.0); Fract is 2.30 (0x40000000 is 1.0). A MatrixRecord is
// 36 bytes, nine 32-bit numbers in the machine's order, laid out as QuickTime lays it out:
//   matrix[0] = { a, b, u },  matrix[1] = { c, d, v },  matrix[2] = { tx, ty, w }
// with a, b, c, d, tx, ty Fixed and u, v, w Fract. Points are row vectors: the matrix maps
// (x, y) to (a·x + c·y + tx, b·x + d·y + ty); only affine matrices (u = v = 0, w = 1.0) are
// made here. Every call that changes a matrix composes the new step after what the matrix
// already does, computing in double precision and rounding each entry to the nearest
// representable value (saturating at the ends of the 32-bit range).
//
// Screen coordinates grow rightwards and downwards, so a positive rotation turns clockwise
// on the screen: RotateMatrix by 90 degrees takes (1, 0) to (0, 1).
#pragma once

#include <toolbox/types.h>

using Fixed = SInt32;
using Fract = SInt32;

inline constexpr Fixed fixed1 = 0x00010000;
inline constexpr Fract fract1 = 0x40000000;

struct MatrixRecord {
    Fixed matrix[3][3];
};
using MatrixRecordPtr = MatrixRecord*;
static_assert(sizeof(MatrixRecord) == 36);

// numerator / denominator as Fixed, rounded to nearest; a zero denominator saturates:
// 0x7FFFFFFF for a numerator >= 0, 0x80000000 (as a negative Fixed) for one below 0.
TOOLBOX_API Fixed FixRatio(SInt16 numerator, SInt16 denominator);
// a × b, rounded to nearest and saturated.
TOOLBOX_API Fixed FixMul(Fixed a, Fixed b);
// The integer nearest to a Fixed (halves away from zero).
TOOLBOX_API SInt16 FixRound(Fixed value);
// An integer as Fixed (saturated), and conversions to and from double.
TOOLBOX_API Fixed Long2Fix(SInt32 value);
TOOLBOX_API Fixed X2Fix(double value);
TOOLBOX_API double Fix2X(Fixed value);

// The identity matrix.
TOOLBOX_API void SetIdentityMatrix(MatrixRecord* matrix);
// Then moves by (deltaH, deltaV).
TOOLBOX_API void TranslateMatrix(MatrixRecord* matrix, Fixed deltaH, Fixed deltaV);
// Then scales by (scaleX, scaleY) about the point (aboutX, aboutY).
TOOLBOX_API void ScaleMatrix(MatrixRecord* matrix, Fixed scaleX, Fixed scaleY, Fixed aboutX, Fixed aboutY);
// Then turns by degrees (clockwise on the screen) about the point (aboutX, aboutY).
TOOLBOX_API void RotateMatrix(MatrixRecord* matrix, Fixed degrees, Fixed aboutX, Fixed aboutY);
// target := target followed by m (target may be m).
TOOLBOX_API void ConcatMatrix(const MatrixRecord* m, MatrixRecord* target);
// Maps a point through the matrix (rounded to the nearest integer pixel position).
TOOLBOX_API void TransformPoints(const MatrixRecord* matrix, Point* points, SInt32 count);
