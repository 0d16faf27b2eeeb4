// Where a plug-in's parts lie on Windows: one DLL, `<Name>.dll`, which holds the natives
// and carries its compiled module as resource "QEL4" 1 (language 1033). The Windows build
// finds this file before the bundle form of qel/runtime/modules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modules/bundles.h"

namespace qel {

inline constexpr char kPluginExtension[] = ".dll";

inline std::string pluginLibrary(const std::string& path, const char*) {
    return path;
}

// The plug-in's folder: compiled modules beside the DLL.
inline std::string pluginResources(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The compiled module the bundle's library carries as its QEL4 resource, or null when it
// has no library or no such resource.
std::shared_ptr<const std::vector<uint8_t>> embeddedModule(const Bundle* bundle);

} // namespace qel
