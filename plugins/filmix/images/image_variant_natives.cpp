// The importer variant's natives: the picture stays encoded in its graphics importer, which
// decodes and draws it into the stage's QuickTime offscreen at every BLIT and TRANSFORM.

#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>
#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include <memory>

#include "images/image_support.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "service/world_scope.h"

using namespace vessa;
using namespace filmix::images;

namespace {

// The importer component that last accepted picture data; tried first next time.
Component gLastGoodImporter = nullptr;

// An instance of component pointed at the data that validates it; null when it does not.
OwnedComponent TryImporter(Component component, Handle reference) {
    OwnedComponent instance(OpenComponent(component));
    Boolean valid = false;
    if (instance == nullptr ||
        GraphicsImportSetDataReference(instance.get(), reference, PointerDataHandlerSubType) != noErr ||
        GraphicsImportValidate(instance.get(), &valid) != noErr || !valid)
        return nullptr;
    return instance;
}

// The importer that reads the data: the last good one when it does, else the first of the
// Component Manager's graphics importers that does (remembered from then on).
OwnedComponent FindImporter(Handle reference) {
    if (Component remembered = gLastGoodImporter; remembered != nullptr) {
        gLastGoodImporter = nullptr;
        if (OwnedComponent instance = TryImporter(remembered, reference)) {
            gLastGoodImporter = remembered;
            return instance;
        }
    }
    const ComponentDescription looking{GraphicsImporterComponentType, 0, 0, 0, 0};
    for (Component component = FindNextComponent(nullptr, &looking); component != nullptr;
         component = FindNextComponent(component, &looking))
        if (OwnedComponent instance = TryImporter(component, reference)) {
            gLastGoodImporter = component;
            return instance;
        }
    return nullptr;
}

// The caller's bytes behind the data POINTER (a byte buffer of the handle table, as the
// memory loaders hand over a picture), size of them: no more than the buffer holds.
const void* CallerBytes(qel::Machine* machine, qel::Value pointer, int32_t size) {
    if (pointer.payload == 0 || size < 0) fqJump(machine, qel::kRuntimeFailure);
    uint32_t length = 0;
    void* bytes = fqLookupBuffer(machine, pointer.payload, &length);
    if (static_cast<uint32_t>(size) > length) fqJump(machine, qel::kRuntimeFailure);
    return bytes;
}

} // namespace

// CREATE(data, size): opens a graphics importer on a copy of the size bytes at data (the
// importer copies them: the caller's buffer may go at any time after this). No importer
// reads them: -2018, DATA left as it was.
QEL_NATIVE(cQTImageVariantCreate) {
    const qel::Value data = qel::fqArgument(machine, 1, qel::kTagPointer);
    const int32_t size = qel::integerOf(qel::fqArgument(machine, 2, qel::kTagInteger));
    answerNone(machine);
    qel::fqPutField(machine, selfOf(machine), Q_SIZE, qel::makeInteger(size));
    const PointerDataRefRecord record{const_cast<void*>(CallerBytes(machine, data, size)), size};
    Handle made = nullptr;
    if (PtrToHand(&record, &made, sizeof record) != noErr) fqJump(machine, qel::kOutOfMemory);
    OwnedHandle reference(made);

    OwnedComponent importer = FindImporter(reference.get());
    if (importer == nullptr) fqJump(machine, -2018);
    reference.reset();
    ImageDescriptionHandle description = nullptr;
    vessa::checkStatus(machine, GraphicsImportGetImageDescription(importer.get(), &description));
    ImageDescriptionFields fields;
    ReadImageDescription(description, fields);
    DisposeHandle(description);
    Rect bounds;
    vessa::checkStatus(machine, GraphicsImportGetNaturalBounds(importer.get(), &bounds));

    storeHandleField(machine, Q_DATA, kComponentInstanceKind, importer.get());
    importer.release(); // the variant owns it now
    qel::Value self = selfOf(machine);
    qel::fqPutField(machine, self, Q_WIDTH, qel::makeInteger(bounds.right - bounds.left));
    qel::fqPutField(machine, self, Q_HEIGHT, qel::makeInteger(bounds.bottom - bounds.top));
    qel::fqPutField(machine, self, Q_DEFAULTMODE, qel::makeInteger(fields.depth == 32 ? 256 : 0));
}

// BLIT(element, x, y, width, height, offsetX, offsetY): draws into the stage's QuickTime
// offscreen through the box cut by the element's clip: stretched into the box when an
// offset is NONE, else at its natural size with its top-left at the offset inside the box.
// Never raises: a failure draws nothing or part and leaves the error code 0.
QEL_NATIVE(cQTImageVariantBlit) {
    answerNone(machine);
    SavedGWorld saved;
    Swallowing(machine, [&] {
        GWorldPtr offscreen = StageOffscreen(machine);
        SetGWorld(offscreen, nullptr);
        const Rect box = rectangleArguments(machine, 2);
        auto clip = TemporaryRegion(machine);
        RectRgn(clip.get(), &box);
        SectRgn(clip.get(), ElementClip(machine), clip.get());

        ComponentInstance importer = VariantImporter(machine);
        vessa::checkStatus(machine, GraphicsImportSetGWorld(importer, offscreen, nullptr));
        const qel::Value offsetX = argumentAt(machine, 6), offsetY = argumentAt(machine, 7);
        MatrixRecord matrix;
        SetIdentityMatrix(&matrix);
        if (offsetX.tag == qel::kTagNone || offsetY.tag == qel::kTagNone) {
            const auto width = static_cast<SInt16>(integerField(machine, selfOf(machine), Q_WIDTH));
            const auto height = static_cast<SInt16>(integerField(machine, selfOf(machine), Q_HEIGHT));
            ScaleMatrix(&matrix, FixRatio(box.right - box.left, width),
                        FixRatio(box.bottom - box.top, height), 0, 0);
            TranslateMatrix(&matrix, Long2Fix(box.left), Long2Fix(box.top));
        } else {
            const auto left = static_cast<SInt16>(box.left + coordinateArgument(machine, 6));
            const auto top = static_cast<SInt16>(box.top + coordinateArgument(machine, 7));
            TranslateMatrix(&matrix, Long2Fix(left), Long2Fix(top));
        }
        vessa::checkStatus(machine, GraphicsImportSetMatrix(importer, &matrix));
        vessa::checkStatus(machine, GraphicsImportSetClip(importer, clip.get()));
        const SInt16 mode = ElementMode(machine);
        const RGBColor colour = ModeColour(machine, mode);
        vessa::checkStatus(machine, GraphicsImportSetGraphicsMode(importer, mode, &colour));
        vessa::checkStatus(machine, GraphicsImportDraw(importer));
    });
}

// TRANSFORM(element, matrix): draws into the stage's QuickTime offscreen through the matrix,
// clipped by the offscreen's own clip (not the element's). Never raises; a failure leaves
// the error code 0, as BLIT does.
QEL_NATIVE(cQTImageVariantTransform) {
    answerNone(machine);
    SavedGWorld saved;
    Swallowing(machine, [&] {
        SetGWorld(StageOffscreen(machine), nullptr);
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        ComponentInstance importer = VariantImporter(machine);
        vessa::checkStatus(machine, GraphicsImportSetGWorld(importer, port, device));
        const SInt16 mode = ElementMode(machine);
        const MatrixRecord matrix = MatrixOf(machine, argumentAt(machine, 2));
        vessa::checkStatus(machine, GraphicsImportSetMatrix(importer, &matrix));
        {
            auto clip = TemporaryRegion(machine);
            GetClip(clip.get());
            vessa::checkStatus(machine, GraphicsImportSetClip(importer, clip.get()));
        }
        const RGBColor colour = ModeColour(machine, mode);
        vessa::checkStatus(machine, GraphicsImportSetGraphicsMode(importer, mode, &colour));
        vessa::checkStatus(machine, GraphicsImportDraw(importer));
    });
}

// DELETE: closes the importer; DATA := NONE.
QEL_NATIVE(cQTImageVariantDelete) {
    const qel::Value data = qel::fqGetField(machine, selfOf(machine), Q_DATA);
    fqVerify(machine, qel::kTagHandle);
    auto* importer =
        static_cast<ComponentInstance>(fqLookupHandle(machine, data.payload, kComponentInstanceKind));
    fqReleaseHandle(machine, data.payload, kComponentInstanceKind);
    CloseComponent(importer);
    qel::fqPutField(machine, selfOf(machine), Q_DATA, gqVoid);
    answerNone(machine);
}
