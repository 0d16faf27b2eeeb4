// What every import that ends without a raise leaves, whatever the document: a block
// buffer of whole records that ends with the closing header, whose offset is the text's
// length; no run or header beyond the text; style and paragraph records whole; runs that
// name existing records and items. A fault aborts (the fuzzer reports it).
#pragma once

#include <cstdlib>

#include "field/records.h"
#include "memory_import_target.h"

namespace scribl::importers {

inline void checkImportedField(const MemoryImportTarget& field) {
    namespace records = scribl::records;
    const auto& blocks = field.blocks;
    auto textSize = int64_t(field.text.size());
    if (blocks.size() % 16 != 0 || blocks.size() < 16 || field.styles.size() % 16 != 0 ||
        field.paragraphs.size() % 48 != 0 || field.text.empty() || field.text.back() != 0)
        std::abort();
    const uint8_t* last = blocks.data() + blocks.size() - 16;
    if (records::get32(last, records::kRunCount) != -1 || records::get32(last, 0) != textSize) std::abort();
    int64_t styles = int64_t(field.styles.size() / 16), paragraphs = int64_t(field.paragraphs.size() / 48);
    int64_t items = int64_t(field.items.size());
    for (size_t at = 0; at + 16 <= blocks.size();) {
        const uint8_t* header = blocks.data() + at;
        int32_t runs = records::get32(header, records::kRunCount);
        int32_t paragraph = records::get32(header, records::kParagraphIndex);
        if (records::get32(header, 0) > textSize || paragraph < 0 || paragraph >= paragraphs) std::abort();
        at += 16;
        if (runs == -1) {
            if (at != blocks.size()) std::abort(); // only the last header is open
            break;
        }
        if (runs < 0 || size_t(runs) > (blocks.size() - at) / 16) std::abort();
        for (int32_t n = 0; n < runs; ++n, at += 16) {
            int32_t offset = records::get32(blocks.data() + at, 0),
                    word = records::get32(blocks.data() + at, 4);
            if (offset < 0 || offset > textSize) std::abort();
            if (word >= 0 ? word >= styles : (~word < 1 || ~word > items)) std::abort();
        }
    }
}

} // namespace scribl::importers
