// The HTML importer's entry: a document's bytes into a styled text field.
#pragma once

#include <cstdint>
#include <span>

#include "importers/import_target.h"

namespace scribl::importers {

// Fills the target's buffers (created empty by the caller) and items from the document.
// Raises through the target: 0x20000000 for an element stack that overflows or loses its
// root, and whatever the target raises.
void importHtml(ImportTarget& target, std::span<const uint8_t> document);

} // namespace scribl::importers
