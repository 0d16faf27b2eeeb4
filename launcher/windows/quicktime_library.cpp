// Run-time loading of QuickTime for Windows: its initialisation, version query and end.
#include "quicktime_library.h"

#include "launcher_platform.h"

namespace launcher {

namespace {

// The library's entry points: 16-bit result codes, 32-bit selectors and answers, C calls.
using InitializeFunction = short (*)(long flags);
using GestaltFunction = short (*)(unsigned long selector, long* response);
using TerminateFunction = void (*)();

// Stands in for a result code when there is no function to call; Initialize compares results only
// with 0.
constexpr std::int32_t kLibraryMissing = -1;

template <typename Function> Function EntryPoint(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    // Nothing checks Function against the export's real signature, so each alias above must match
    // it.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

// Unloading first keeps a repeated call from leaking a module reference. A failed load leaves
// module_ null, which EntryPoint turns into a null function, so a missing library and a missing
// export take the same path.
std::int32_t QuickTimeLibrary::Initialize() {
    Unload();
    module_ = LoadLibraryW(L"QTMLClient.dll");
    auto initialize = EntryPoint<InitializeFunction>(module_, "InitializeQTML");
    std::int32_t result = initialize != nullptr ? initialize(0) : kLibraryMissing;
    if (result != 0) Unload();
    return result;
}

std::int32_t QuickTimeLibrary::Version() {
    auto gestalt = EntryPoint<GestaltFunction>(module_, "Gestalt");
    long version = 0;
    if (gestalt == nullptr || gestalt(kQuickTimeVersionSelector, &version) != 0) return 0;
    return static_cast<std::int32_t>(version);
}

void QuickTimeLibrary::Terminate() {
    // The call must come before Unload, while the library's code is still mapped; with nothing
    // loaded both steps do nothing.
    if (auto terminate = EntryPoint<TerminateFunction>(module_, "TerminateQTML")) terminate();
    Unload();
}

void QuickTimeLibrary::Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
}

} // namespace launcher
