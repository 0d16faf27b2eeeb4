// Layout builders: each turns one resource block into the bytes of its classic
// big-endian layout (described type by type in FORMAT.md), or throws ParseFailure.
#pragma once

#include "resources/resource_block.h"

namespace toolbox::resources {

// 'STR#': a 16-bit count, then length-prefixed strings.
std::vector<unsigned char> BuildStringList(const ResourceBlock& block);
// 'STR ': one length-prefixed string.
std::vector<unsigned char> BuildString(const ResourceBlock& block);
// 'QERR': packed rows of three signed 16-bit numbers (low code, high code, item).
std::vector<unsigned char> BuildErrorRanges(const ResourceBlock& block);
// 'MBAR': a 16-bit count, then 16-bit menu IDs.
std::vector<unsigned char> BuildMenuBar(const ResourceBlock& block);
// Any type without a typed layout: the bytes of its "hex" lines.
std::vector<unsigned char> BuildRawBytes(const ResourceBlock& block);
// 'MENU': header, enable flags, title, items, terminating zero; the items' command IDs
// (0 for none) go to itemCommands.
std::vector<unsigned char> BuildMenu(const ResourceBlock& block, std::vector<UInt32>& itemCommands);
// 'DLOG': dialog template.
std::vector<unsigned char> BuildDialog(const ResourceBlock& block);
// 'ALRT': alert template.
std::vector<unsigned char> BuildAlert(const ResourceBlock& block);
// 'DITL': dialog item list.
std::vector<unsigned char> BuildItemList(const ResourceBlock& block);
// 'CNTL': control template.
std::vector<unsigned char> BuildControl(const ResourceBlock& block);
// 'PICT': picture record around the PNG file that the block names.
std::vector<unsigned char> BuildPicture(const ResourceBlock& block, const ResourceFileLoader& loader);

} // namespace toolbox::resources
