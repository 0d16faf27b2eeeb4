// Arbitrary bytes as an HTML document. The import either raises one of its codes or
// leaves a well-formed field (imported_field_check.h); ASan watches every read.
#include <cstdlib>

#include "fonts/font_registry.h"
#include "imported_field_check.h"
#include "importers/html_importer.h"

using namespace scribl::importers;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    MemoryImportTarget field;
    field.width = 300;
    field.height = 200;
    field.heightAdjuster = size > 0 && (data[0] & 1);
    try {
        importHtml(field, std::span(data, size));
    } catch (const ImportFailure& failure) {
        if (failure.code != kElementStackFailure && failure.code != kMalformedDocument) std::abort();
        return 0;
    }
    checkImportedField(field);
    scribl::clearFontRegistry();
    return 0;
}
