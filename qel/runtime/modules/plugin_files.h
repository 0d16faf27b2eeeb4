// Where a plug-in's parts lie: the bundle folder `<Name>.bundle` with its natives library
// under Contents/Linux and its compiled module under Contents/Resources.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modules/bundles.h"

namespace qel {

inline constexpr char kPluginExtension[] = ".bundle";

// The natives library of the plug-in found at path.
inline std::string pluginLibrary(const std::string& path, const char* name) {
    return path + "/Contents/Linux/" + name + ".so";
}

// The folder holding the compiled modules of the plug-in found at path.
inline std::string pluginResources(const std::string& path) {
    return path + "/Contents/Resources";
}

// A compiled module carried inside the bundle's library: none here (it is a file of the
// resources folder).
inline std::shared_ptr<const std::vector<uint8_t>> embeddedModule(const Bundle*) {
    return nullptr;
}

} // namespace qel
