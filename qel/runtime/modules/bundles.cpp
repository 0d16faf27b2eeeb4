// Opening and closing bundles and their natives libraries.

#include "modules/bundles.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace qel {

namespace {

// Every open bundle; changed only under the kernel writer lock or at shutdown.
std::vector<std::unique_ptr<Bundle>>& openBundles() {
    static std::vector<std::unique_ptr<Bundle>> bundles;
    return bundles;
}

void closeLibrary(Bundle& bundle) {
    if (bundle.library != nullptr) dlclose(bundle.library);
    bundle.library = nullptr;
}

// The dynamic loader's message of the call that just failed, into error when given.
void takeLoaderMessage(std::string* error, const std::string& fallback) {
    const char* message = dlerror();
    if (error != nullptr) *error = message != nullptr ? message : fallback;
}

} // namespace

Bundle* openBundle(const std::string& folder, const std::string& resourceFolder, const std::string& library,
                   std::string* error) {
    void* handle = nullptr;
    if (!library.empty()) {
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            takeLoaderMessage(error, library + ": cannot be opened");
            return nullptr;
        }
    }
    auto bundle = std::make_unique<Bundle>(Bundle{folder, resourceFolder, handle});
    Bundle* result = bundle.get();
    openBundles().push_back(std::move(bundle));
    return result;
}

void* bundleSymbol(const Bundle* bundle, const std::string& name, std::string* error) {
    if (bundle == nullptr || bundle->library == nullptr) {
        if (error != nullptr) *error = "no natives library to find " + name + " in";
        return nullptr;
    }
    dlerror(); // forget an earlier failure, so that the message is this lookup's
    void* address = dlsym(bundle->library, name.c_str());
    if (address == nullptr) takeLoaderMessage(error, name + ": not exported");
    return address;
}

void closeBundle(Bundle* bundle) {
    auto& bundles = openBundles();
    auto it = std::find_if(bundles.begin(), bundles.end(), [&](const auto& b) { return b.get() == bundle; });
    if (it == bundles.end()) return;
    closeLibrary(**it);
    bundles.erase(it);
}

void closeAllBundles() {
    auto& bundles = openBundles();
    for (auto& bundle : bundles)
        closeLibrary(*bundle);
    bundles.clear();
}

} // namespace qel
