// The mirror and rotate image kinds: matrices that flip a picture inside its box or turn it
// about its centre inside a square box, for a variant's TRANSFORM. A matrix is a 36-byte
// block from the system allocator behind a POINTER id of kind kMatrixKind.

#include <toolbox/matrices.h>
#include <vessa/host_kinds.h>

#include <cmath>
#include <cstdlib>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace vessa;

namespace {

// Answers a new block holding the matrix as a POINTER.
void AnswerMatrix(qel::Machine* machine, const MatrixRecord& matrix) {
    auto* block = static_cast<MatrixRecord*>(std::malloc(sizeof(MatrixRecord)));
    if (block == nullptr) fqJump(machine, qel::kOutOfMemory);
    *block = matrix;
    uint32_t id = 0;
    qel::fqProtect(
        machine, [&] { id = fqRegisterHandle(machine, kMatrixKind, block); },
        [&](int32_t code) {
            std::free(block);
            fqJump(machine, code);
        });
    qel::fqAnswer(machine, qel::makeValue(qel::kTagPointer, id));
}

// Frees the matrix in argument 1; NONE and a null POINTER are let be.
void DeleteMatrix(qel::Machine* machine) {
    const qel::Value matrix = argumentAt(machine, 1);
    answerNone(machine);
    if (matrix.tag == qel::kTagNone) return;
    if (matrix.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
    if (matrix.payload == 0) return;
    void* block = fqLookupHandle(machine, matrix.payload, kMatrixKind);
    fqReleaseHandle(machine, matrix.payload, kMatrixKind);
    std::free(block);
}

// The diagonal of the width by height picture in arguments 2 and 3, truncated; stored in
// HYPOTHENUSE and answered.
void AdjustHypothenuse(qel::Machine* machine) {
    const double width = coordinateArgument(machine, 2), height = coordinateArgument(machine, 3);
    const auto hypothenuse = static_cast<int32_t>(std::sqrt(width * width + height * height));
    qel::fqPutField(machine, selfOf(machine), Q_HYPOTHENUSE, qel::makeInteger(hypothenuse));
    qel::fqAnswer(machine, qel::makeInteger(hypothenuse));
}

} // namespace

// CREATEMATRIX(horizontal, vertical, x, y, width, height): (px, py) goes to (±px + [width
// if horizontal] + x, ±py + [height if vertical] + y), the picture mirrored inside its box.
QEL_NATIVE(cQTMirrorImageCreateMatrix) {
    const bool horizontal = qel::fqArgument(machine, 1, qel::kTagBoolean).payload != 0;
    const bool vertical = qel::fqArgument(machine, 2, qel::kTagBoolean).payload != 0;
    const SInt16 x = coordinateArgument(machine, 3), y = coordinateArgument(machine, 4);
    const SInt16 width = coordinateArgument(machine, 5), height = coordinateArgument(machine, 6);
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    if (horizontal) {
        matrix.matrix[0][0] = FixRatio(-1, 1);
        TranslateMatrix(&matrix, Long2Fix(width), 0);
    }
    if (vertical) {
        matrix.matrix[1][1] = FixRatio(-1, 1);
        TranslateMatrix(&matrix, 0, Long2Fix(height));
    }
    TranslateMatrix(&matrix, Long2Fix(x), Long2Fix(y));
    AnswerMatrix(machine, matrix);
}

QEL_NATIVE(cQTMirrorImageDeleteMatrix) {
    DeleteMatrix(machine);
}

// CREATEMATRIX(angle, x, y, width, height): turns the picture by angle degrees about its
// centre (exact halves), then moves it so that its centre lands on the centre of the
// HYPOTHENUSE square at (x, y); the halves of the move are truncated 16-bit divisions.
QEL_NATIVE(cQTRotateImageCreateMatrix) {
    const SInt16 angle = coordinateArgument(machine, 1);
    const SInt16 x = coordinateArgument(machine, 2), y = coordinateArgument(machine, 3);
    const SInt16 width = coordinateArgument(machine, 4), height = coordinateArgument(machine, 5);
    const auto hypothenuse = static_cast<SInt16>(integerField(machine, selfOf(machine), Q_HYPOTHENUSE));
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    RotateMatrix(&matrix, Long2Fix(angle), Long2Fix(width) / 2, Long2Fix(height) / 2);
    const auto moveH = static_cast<SInt16>(x + hypothenuse / 2 - width / 2);
    const auto moveV = static_cast<SInt16>(y + hypothenuse / 2 - height / 2);
    TranslateMatrix(&matrix, Long2Fix(moveH), Long2Fix(moveV));
    AnswerMatrix(machine, matrix);
}

QEL_NATIVE(cQTRotateImageDeleteMatrix) {
    DeleteMatrix(machine);
}

QEL_NATIVE(cQTRotateImageKindAdjustWidth) {
    AdjustHypothenuse(machine);
}

QEL_NATIVE(cQTRotateImageKindAdjustHeight) {
    AdjustHypothenuse(machine);
}
