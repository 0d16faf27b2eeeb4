// Feeds arbitrary bytes to one graphics importer (FUZZ_IMPORTER: its subtype), the way an
// image element's CREATE and BLIT do: set the data, validate, read the description and the
// natural bounds, then draw scaled, clipped and blended into a small world. Whatever the
// bytes, every call must answer, and an importer that validated the data must describe it
// within the size limits.
#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>

#include <cstdlib>

#include "../small_world.h"

namespace {

// The importer under test, opened once.
ComponentInstance Importer() {
    static ComponentInstance instance = [] {
        ComponentDescription looking{GraphicsImporterComponentType, MakeFourCharCode(FUZZ_IMPORTER), 0, 0, 0};
        return OpenComponent(FindNextComponent(nullptr, &looking));
    }();
    return instance;
}

using fuzz_support::SmallWorld;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    ComponentInstance importer = Importer();
    if (importer == nullptr || SmallWorld() == nullptr) std::abort();
    PointerDataRefRecord record{const_cast<unsigned char*>(data), Size(size)};
    Handle reference = nullptr;
    if (PtrToHand(&record, &reference, sizeof record) != noErr) return 0;
    if (GraphicsImportSetDataReference(importer, reference, PointerDataHandlerSubType) != noErr) std::abort();
    DisposeHandle(reference);

    Boolean valid = false;
    if (GraphicsImportValidate(importer, &valid) != noErr) std::abort();
    Rect bounds{};
    ImageDescriptionHandle description = nullptr;
    if (!valid) return 0;
    if (GraphicsImportGetNaturalBounds(importer, &bounds) != noErr ||
        GraphicsImportGetImageDescription(importer, &description) != noErr)
        std::abort();
    DisposeHandle(description);
    if (bounds.right <= 0 || bounds.bottom <= 0 || bounds.right > kMaximumImageSide ||
        bounds.bottom > kMaximumImageSide)
        std::abort();

    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    ScaleMatrix(&matrix, FixRatio(24, bounds.right), FixRatio(16, bounds.bottom), 0, 0);
    RgnHandle clip = NewRgn();
    SetRectRgn(clip, 2, 1, 20, 15);
    const RGBColor colour{0x8000, 0x4000, 0xC000};
    GraphicsImportSetGWorld(importer, SmallWorld(), nullptr);
    GraphicsImportSetMatrix(importer, &matrix);
    GraphicsImportSetClip(importer, clip);
    GraphicsImportSetGraphicsMode(importer, graphicsModeStraightAlphaBlend, &colour);
    GraphicsImportDraw(importer); // damaged data answers an error; nothing more is asked
    DisposeRgn(clip);
    return 0;
}
