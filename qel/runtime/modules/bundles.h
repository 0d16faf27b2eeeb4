// Bundles: a plug-in or host folder with its natives library and its resources.
//
// A bundle `<Name>.bundle` holds `Contents/Linux/<Name>.so` and `Contents/Resources/`.
// The natives library is opened with dlopen(RTLD_LOCAL), so two plug-ins may export the
// same names; the dispatcher is found by name with dlsym. The kernel keeps every bundle
// it opened until it is withdrawn or the kernel shuts down.
#pragma once

#include <memory>
#include <string>

namespace qel {

struct Bundle {
    std::string path;      // the bundle folder (or the kernel's folder), no final "/"
    std::string resources; // the folder holding the bundle's compiled modules
    void* library;         // the opened natives library, or null
};

// Registers a bundle over folder with resources in resourceFolder; opens library when a
// path is given. Null when the library cannot be opened; error (when given) then receives
// the dynamic loader's own message.
Bundle* openBundle(const std::string& folder, const std::string& resourceFolder, const std::string& library,
                   std::string* error = nullptr);
// The address of an exported symbol of the bundle's library, or null; error (when given)
// then receives the dynamic loader's own message.
void* bundleSymbol(const Bundle* bundle, const std::string& name, std::string* error = nullptr);
// Closes the library and forgets the bundle.
void closeBundle(Bundle* bundle);
// Closes every bundle (kernel shutdown).
void closeAllBundles();

} // namespace qel
