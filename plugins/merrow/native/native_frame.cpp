// The entry hook of test builds (see native_frame.h).
#include "native/native_frame.h"

#if OSTREL_NATIVE_ENTRY_HOOK
#include <dlfcn.h>
#endif

namespace merrow {

#if OSTREL_NATIVE_ENTRY_HOOK
void noteEntry(const char* native) {
    using EntryHook = void (*)(const char*);
    static const auto hook = reinterpret_cast<EntryHook>(dlsym(RTLD_DEFAULT, "ostrelNativeEntered"));
    if (hook != nullptr) hook(native);
}
#endif

} // namespace merrow
