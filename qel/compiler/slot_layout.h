// Laying a module's reference slots out as a table says, instead of in the order its
// sources first name the entities.
//
// A module's Q_ constants are its reference slots, and natives built against one build's
// stub may meet the next build's module. When those slots are an interface to keep, the
// order of first naming is too fragile to carry them: a method that an early class
// gains moves every message named after it. A slot layout states the slots instead. It
// names every reference slot of the module, slot 0 first, as the sources spell the
// names (a qualified reference as name!module); names compare without regard to case.
// Numbering still runs over the root lists in their fixed order (references, variables,
// programs, messages, classes, objects): the layout only orders the entries inside each
// list, so it must keep every kind's slots together, in that order of kinds.
#pragma once

#include <string>
#include <vector>

#include "qel/parser.h"

namespace qel {

// Orders the root lists of the parse so that layout[i] gets slot i, and numbers the slots
// again. An entity the layout does not name, a layout name that is twice in the layout or
// names nothing in the module, and a layout that mixes the kinds' order are reported as
// errors, and the slots stay as they were; answers whether the layout was applied. Runs
// after the last source is parsed and before code is generated from the slot numbers.
bool arrangeSlots(ParserRecord* parser, const std::vector<std::string>& layout);

} // namespace qel
