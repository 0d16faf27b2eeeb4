/*
 * Turns a POSIX path into a file-system location, and a location into the movie importer that
 * accepts it, with every toolbox error reduced to false or null.
 */
#include "media/importer_lookup.h"

#include <toolbox/files.h>
#include <toolbox/movies.h>
#include <toolbox/owned.h>

#include <string>

namespace vessa {

bool LocationOfPath(std::string_view path, FSSpec& location) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    // FSPathMakeRef reads up to a NUL, which a string_view need not have, so the path is copied
    // into a terminated string.
    const std::string terminated(path);
    FSRef reference;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(terminated.c_str()), &reference, nullptr) != noErr)
        return false;
    // kFSCatInfoNone asks for no catalogue details; only the FSSpec is wanted.
    return FSGetCatalogInfo(&reference, kFSCatInfoNone, nullptr, nullptr, &location, nullptr) == noErr;
}

Component MovieImporterForLocation(const FSSpec& location) {
    AliasHandle alias = nullptr;
    if (NewAlias(nullptr, &location, &alias) != noErr || alias == nullptr) return nullptr;
    const OwnedHandle owned(alias);
    Component importer = nullptr;
    if (GetMovieImporterForDataRef(rAliasType, alias,
                                   kGetMovieImporterDontConsiderGraphicsImporters, &importer) != noErr)
        return nullptr;
    return importer;
}

} // namespace vessa
