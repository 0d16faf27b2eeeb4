// The slot layout file that qelc --slots reads: the names of a module's reference slots,
// one "<slot> <name>" a line, listing every slot once from 0 up (the form in which a
// stub's Q_ constants are checked). Blank lines and lines starting with "#" are left out.
#pragma once

#include <string>
#include <vector>

namespace qelc {

// Reads the layout at path into names (slot i at index i). The first problem ends the
// reading and goes to error as "path:line: error: text" (or "path: error: text");
// answers whether the layout was read whole.
bool readSlotLayout(const std::string& path, std::vector<std::string>& names, std::string& error);

} // namespace qelc
