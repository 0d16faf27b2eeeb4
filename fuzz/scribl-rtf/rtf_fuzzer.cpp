// Arbitrary bytes as an RTF document. The import either raises 0x20000001 or leaves a
// well-formed field (imported_field_check.h); it never reads past the bytes it is given
// (ASan watches the exactly-sized copy).
#include <cstdlib>
#include <vector>

#include "fonts/font_registry.h"
#include "imported_field_check.h"
#include "importers/rtf_importer.h"

using namespace scribl::importers;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::vector<uint8_t> document(data, data + size);
    MemoryImportTarget field;
    field.hot.coloured = size > 0 && (data[0] & 1);
    try {
        importRtf(field, document);
    } catch (const ImportFailure& failure) {
        if (failure.code != kMalformedDocument) std::abort();
        return 0;
    }
    checkImportedField(field);
    scribl::clearFontRegistry();
    return 0;
}
