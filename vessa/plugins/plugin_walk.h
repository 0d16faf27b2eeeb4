// The walk of the plug-in folder: which items of "modules" and its subfolders are handed
// to the plug-in list, in which pass.
//
// The scan walks the tree twice. The bundle pass hands over every folder whose path ends
// in exactly ".bundle" (the text from the last "." of the whole path) and whose name
// begins with the build's prefix (bytes, case counted); a bundle is never entered. The
// module-file pass hands over every file whose path ends in exactly ".qm". Every other
// folder is walked in the same pass, so all bundles of the tree come before the first
// module file. Entries come in the order the file system gives them; nothing is sorted.
//
// Symbolic links are followed like aliases: resolved through their whole chain, the item
// is handed over by its target's canonical path. An entry that cannot be resolved, read or
// whose path reaches kPluginPathLimit bytes is skipped, as is an unreadable folder. A
// folder already walked in the pass (the same device and inode) is skipped too, so links
// that loop end. Only folders and regular files count; other kinds of entry are ignored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vessa::plugins {

// Every path built or handed over is shorter than this, in bytes.
inline constexpr size_t kPluginPathLimit = 1024;

enum class ScanPass {
    bundles,     // pass 0: LOADQEL for bundles
    moduleFiles, // pass 1: LOADQ for ".qm" files
};

// Receives the path of an item to hand over. It may throw (a qel raise): the walk closes
// what it opened and lets the exception through.
using PluginVisitor = std::function<void(const std::string& path)>;

// Walks folder (a path shorter than kPluginPathLimit) in one pass.
void walkPluginFolder(const std::string& folder, ScanPass pass, std::string_view prefix,
                      const PluginVisitor& visit);

} // namespace vessa::plugins
