// How the openers find out which importer would read a file: the path's location, then the
// movie toolbox's importer for an alias of it.
#pragma once

#include <toolbox/components.h>
#include <toolbox/file_locations.h>

#include <string_view>

namespace vessa {

// The location of the existing item at path (UTF-8, POSIX); false when there is none. A
// path with a NUL inside names no item: it would stand for another file than the one asked.
bool LocationOfPath(std::string_view path, FSSpec& location);

// The movie importer that reads the file at location, graphics importers not considered;
// null when none does.
Component MovieImporterForLocation(const FSSpec& location);

} // namespace vessa
