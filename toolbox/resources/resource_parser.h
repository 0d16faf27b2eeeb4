// Resource file parser: the whole text in, the resources with their built bytes out.
//
// Grammar (details per type in FORMAT.md):
//   file     := { block }
//   block    := "resource" TYPECODE ID [STRING] NEWLINE { field NEWLINE } "end" NEWLINE
//   field    := WORD { token }
// Blank lines and "#" comments may appear anywhere. Every mistake, including a bad
// picture file, refuses the whole file; the message names the file and the line.
#pragma once

#include "resources/resource_block.h"

#include <string>
#include <string_view>
#include <vector>

namespace toolbox::resources {

// One resource of a parsed file.
struct ResourceEntry {
    ResType type = 0;
    SInt16 id = 0;
    std::string name;
    std::vector<unsigned char> data; // the classic layout, big-endian
    // 'MENU' only: the command ID of each item in order (0 for none), kept beside the
    // layout because the classic bytes have no room for it.
    std::vector<UInt32> itemCommands;
};

// Parses text (the contents of fileName) into entries, in file order. On failure
// returns false and sets error to "<fileName>:<line>: <what is wrong>".
bool ParseResourceFile(std::string_view text, std::string_view fileName, const ResourceFileLoader& loader,
                       std::vector<ResourceEntry>& entries, std::string& error);

} // namespace toolbox::resources
