// Fixed-point arithmetic and matrix composition (see matrices.h).
#include <toolbox/matrices.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The nearest 32-bit number to value, saturated at both ends.
SInt32 Saturate(double value) {
    // NaN fails both range tests below and would reach llround, whose result for it is
    // unspecified.
    if (!(value == value)) return 0; // NaN
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<SInt32>(std::llround(value));
}

// A matrix as doubles, [row][column], in the record's layout.
struct Affine {
    double m[3][3];
};

// The third column is divided by fract1 and the others by fixed1, so the record of
// SetIdentityMatrix becomes plain ones on the diagonal.
Affine ToAffine(const MatrixRecord& record) {
    Affine affine{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const double scale = column == 2 ? double(fract1) : double(fixed1);
            affine.m[row][column] = record.matrix[row][column] / scale;
        }
    return affine;
}

// The inverse of ToAffine, with the same scale for each column. Entries are rounded here, so every
// composed step can add a little rounding error.
MatrixRecord FromAffine(const Affine& affine) {
    MatrixRecord record{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const double scale = column == 2 ? double(fract1) : double(fixed1);
            record.matrix[row][column] = Saturate(affine.m[row][column] * scale);
        }
    return record;
}

// first followed by second: the row-vector product first × second.
Affine Multiply(const Affine& first, const Affine& second) {
    // Must start at zero, because the loops accumulate into it.
    Affine product{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k)
                product.m[row][column] += first.m[row][k] * second.m[k][column];
    return product;
}

// Composes step after what matrix does.
void Then(MatrixRecord* matrix, const Affine& step) {
    // A null matrix makes translating, scaling and rotating do nothing.
    if (matrix == nullptr) return;
    *matrix = FromAffine(Multiply(ToAffine(*matrix), step));
}

// The offsets sit in the third row because points are row vectors: (x, y, 1) times this matrix is
// (x + h, y + v, 1).
Affine Translation(double h, double v) {
    return Affine{{{1, 0, 0}, {0, 1, 0}, {h, v, 1}}};
}

} // namespace

Fixed FixRatio(SInt16 numerator, SInt16 denominator) {
    // Division by zero saturates by the sign of the numerator; 0 over 0 gives the maximum.
    if (denominator == 0) return numerator >= 0 ? INT32_MAX : INT32_MIN;
    return Saturate(double(numerator) * fixed1 / denominator);
}

// The raw product carries the factor fixed1 twice, so one is divided out: 1.5 times 2 is 98304 *
// 131072 / 65536 = 196608, which is 3.
Fixed FixMul(Fixed a, Fixed b) {
    return Saturate(double(a) * double(b) / fixed1);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
SInt16 FixRound(Fixed value) {
    return static_cast<SInt16>(std::lround(double(value) / fixed1));
}

// Whole numbers from 32768 up don't fit and become INT32_MAX; -32768 still fits exactly.
Fixed Long2Fix(SInt32 value) {
    return Saturate(double(value) * fixed1);
}

Fixed X2Fix(double value) {
    return Saturate(value * fixed1);
}

double Fix2X(Fixed value) {
    return double(value) / fixed1;
}

void SetIdentityMatrix(MatrixRecord* matrix) {
    if (matrix == nullptr) return;
    *matrix = MatrixRecord{{{fixed1, 0, 0}, {0, fixed1, 0}, {0, 0, fract1}}};
}

void TranslateMatrix(MatrixRecord* matrix, Fixed deltaH, Fixed deltaV) {
    Then(matrix, Translation(Fix2X(deltaH), Fix2X(deltaV)));
}

void ScaleMatrix(MatrixRecord* matrix, Fixed scaleX, Fixed scaleY, Fixed aboutX, Fixed aboutY) {
    const double x = Fix2X(aboutX), y = Fix2X(aboutY);
    Affine scale{{{Fix2X(scaleX), 0, 0}, {0, Fix2X(scaleY), 0}, {0, 0, 1}}};
    // Read from left to right: the fixed point moves to the origin, the scale applies, and the
    // point moves back. Doubling about x = 10 leaves 10 where it is and takes 12 to 14.
    Then(matrix, Multiply(Multiply(Translation(-x, -y), scale), Translation(x, y)));
}

void RotateMatrix(MatrixRecord* matrix, Fixed degrees, Fixed aboutX, Fixed aboutY) {
    const double x = Fix2X(aboutX), y = Fix2X(aboutY);
    const double radians = Fix2X(degrees) * std::numbers::pi / 180.0;
    double cosine = std::cos(radians), sine = std::sin(radians);
    // Quarter turns are exact, whatever the rounding of pi.
    if (std::abs(cosine) < 1e-12) cosine = 0;
    if (std::abs(sine) < 1e-12) sine = 0;
    // With row vectors, 90 degrees takes (1, 0) to (0, 1). QuickDraw's v grows downwards, so
    // positive angles turn clockwise on the screen.
    Affine rotation{{{cosine, sine, 0}, {-sine, cosine, 0}, {0, 0, 1}}};
    Then(matrix, Multiply(Multiply(Translation(-x, -y), rotation), Translation(x, y)));
}

void ConcatMatrix(const MatrixRecord* m, MatrixRecord* target) {
    if (m == nullptr || target == nullptr) return;
    // m and target may be the same record: the step is read completely before target is written.
    const MatrixRecord step = *m;
    Then(target, ToAffine(step));
}

void TransformPoints(const MatrixRecord* matrix, Point* points, SInt32 count) {
    if (matrix == nullptr || points == nullptr) return;
    // Converted once for all points. The third column isn't used below, so no perspective division
    // takes place.
    const Affine affine = ToAffine(*matrix);
    for (SInt32 index = 0; index < count; ++index) {
        // Both coordinates are taken before either is stored, since the new v also depends on the
        // old h.
        const double x = points[index].h, y = points[index].v;
        points[index].h =
            static_cast<SInt16>(std::lround(affine.m[0][0] * x + affine.m[1][0] * y + affine.m[2][0]));
        points[index].v =
            static_cast<SInt16>(std::lround(affine.m[0][1] * x + affine.m[1][1] * y + affine.m[2][1]));
    }
}
