// A plug-in DLL's compiled module, read from its resource "QEL4" 1 (language 1033).
#include <windows.h>

#include "modules/plugin_files.h"

namespace qel {

// A null answer covers every way of having no module: no bundle, no library, no matching resource,
// or one that cannot be loaded.
std::shared_ptr<const std::vector<uint8_t>> embeddedModule(const Bundle* bundle) {
    if (bundle == nullptr || bundle->library == nullptr) return nullptr;
    auto module = static_cast<HMODULE>(bundle->library);
    HRSRC found = FindResourceExW(module, L"QEL4", MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (found == nullptr) return nullptr;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return nullptr;
    const auto* first = static_cast<const uint8_t*>(bytes);
    // The resource bytes lie in the DLL's own mapping and vanish when it is unloaded; the copy
    // lets the module outlive the library.
    return std::make_shared<const std::vector<uint8_t>>(first, first + size);
}

} // namespace qel
