// The RTF importer's entry: a document's bytes into a styled text field.
#pragma once

#include <cstdint>
#include <span>

#include "importers/import_target.h"

namespace scribl::importers {

// Fills the target's buffers (created empty by the caller) and items from the document,
// sets its character set (1 for a double-byte document, else 0) and resolves the fonts.
// Text runs in the text destination are converted from Windows Latin-1 to Mac Roman in
// place: the caller's bytes change. Raises 0x20000001 for a malformed document.
void importRtf(ImportTarget& target, std::span<uint8_t> document);

} // namespace scribl::importers
