// GetMovieImporterForDataRef: which importer would read the data a reference names.
#include "quicktime/component_registry.h"

#include <toolbox/files.h>
#include <toolbox/movies.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace toolbox::quicktime;

namespace {

// The first kImporterProbeSize bytes (or fewer: the whole file) of the file an alias handle
// names.
OSErr ReadAliasedFile(Handle alias, std::vector<unsigned char>& bytes) {
    FSRef target;
    if (OSErr status = FSResolveAlias(nullptr, alias, &target, nullptr); status != noErr) return status;
    std::string path;
    if (OSStatus status = toolbox::files::PathFromRef(target, path); status != noErr)
        return static_cast<OSErr>(status);
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    // The buffer starts at the full probe size and shrinks at the end to what was read, so a
    // shorter file yields exactly its own length.
    bytes.resize(static_cast<std::size_t>(kImporterProbeSize));
    std::size_t filled = 0;
    OSErr status = noErr;
    while (filled < bytes.size()) {
        const ssize_t count = read(file, bytes.data() + filled, bytes.size() - filled);
        // A read interrupted by a signal moved nothing and is tried again. Other failures set
        // status, while a zero count, the end of the file, leaves it noErr.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) status = static_cast<OSErr>(OSStatusFromErrno(errno));
        if (count <= 0) break;
        filled += static_cast<std::size_t>(count);
    }
    close(file);
    bytes.resize(filled);
    return status;
}

} // namespace

// Clears the result before any work, so a caller that ignores an error after that finds null, and
// reports cantFindHandler when the bytes could be fetched but no importer reads them.
OSErr GetMovieImporterForDataRef(OSType dataRefType, Handle dataRef, SInt32 flags, Component* importer) {
    if (importer == nullptr) return paramErr;
    *importer = nullptr;
    // Owns the storage that bytes views in the alias case, so it has to live until ImporterReading
    // returns.
    std::vector<unsigned char> fileBytes;
    std::span<const unsigned char> bytes;
    if (dataRefType == rAliasType) {
        if (OSErr status = ReadAliasedFile(dataRef, fileBytes); status != noErr) return status;
        bytes = fileBytes;
    } else if (OSErr status = ResolveDataRef(dataRef, dataRefType, bytes); status != noErr) {
        return status;
    }
    // The flag is a negative one: graphics importers take part unless it is set.
    const bool graphics = (flags & kGetMovieImporterDontConsiderGraphicsImporters) == 0;
    *importer = ImporterReading(bytes, graphics);
    return *importer != nullptr ? OSErr{noErr} : OSErr{cantFindHandler};
}
