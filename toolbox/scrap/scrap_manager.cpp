// Scrap Manager: one process-wide clipboard of typed flavours, and its generations.
#include "scrap/system_clipboard.h"

#include <toolbox/scrap.h>
#include <toolbox/script.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Flavor {
    ScrapFlavorType type;
    ScrapFlavorFlags flags;
    std::string bytes;
};

// The clipboard. generation names it in the references handed out (never 0, so a null
// reference is always refused); a clear starts the next one.
struct Clipboard {
    std::mutex mutex;
    std::uintptr_t generation = 1;
    std::vector<Flavor> flavors;
    // The UTF-8 text the system clipboard held when this process last looked at it or put
    // its own: a different text there means another program has put it since.
    std::string systemTextSeen;
};

Clipboard& Shared() {
    static Clipboard clipboard;
    return clipboard;
}

ScrapRef ReferenceOf(std::uintptr_t generation) {
    return reinterpret_cast<ScrapRef>(generation);
}

// Starts a new, empty clipboard; caller holds the mutex.
void StartNewClipboard(Clipboard& clipboard) {
    clipboard.flavors.clear();
    ++clipboard.generation;
}

// Takes over text another program put on the system clipboard; caller holds the mutex.
void AdoptSystemText(Clipboard& clipboard) {
    std::optional<std::string> text = toolbox::scrap::SystemText();
    std::string seen = text.value_or(std::string());
    if (seen == clipboard.systemTextSeen) return;
    clipboard.systemTextSeen = seen;
    StartNewClipboard(clipboard);
    if (!text) return;
    auto script = static_cast<int>(GetScriptManagerVariable(smSysScript));
    clipboard.flavors.push_back(
        Flavor{kScrapFlavorTypeText, kScrapFlavorMaskNone, toolbox::scrap::Utf8ToScriptBytes(seen, script)});
}

// The flavour of type on the clipboard scrap names, or an error; caller holds the mutex.
OSStatus FindFlavor(Clipboard& clipboard, ScrapRef scrap, ScrapFlavorType type, const Flavor** found) {
    if (scrap != ReferenceOf(clipboard.generation)) return badScrapRefErr;
    for (const Flavor& flavor : clipboard.flavors) {
        if (flavor.type == type) {
            *found = &flavor;
            return noErr;
        }
    }
    return noTypeErr;
}

} // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    if (scrap == nullptr) return paramErr;
    Clipboard& clipboard = Shared();
    std::lock_guard guard(clipboard.mutex);
    if (toolbox::scrap::SystemClipboardLive()) AdoptSystemText(clipboard);
    *scrap = ReferenceOf(clipboard.generation);
    return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags* flags) {
    if (flags == nullptr) return paramErr;
    Clipboard& clipboard = Shared();
    std::lock_guard guard(clipboard.mutex);
    const Flavor* flavor = nullptr;
    OSStatus result = FindFlavor(clipboard, scrap, type, &flavor);
    if (result == noErr) *flags = flavor->flags;
    return result;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* byteCount) {
    if (byteCount == nullptr) return paramErr;
    Clipboard& clipboard = Shared();
    std::lock_guard guard(clipboard.mutex);
    const Flavor* flavor = nullptr;
    OSStatus result = FindFlavor(clipboard, scrap, type, &flavor);
    if (result == noErr) *byteCount = static_cast<Size>(flavor->bytes.size());
    return result;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* byteCount, void* destination) {
    if (byteCount == nullptr) return paramErr;
    if (*byteCount < 0) return illegalScrapFlavorSizeErr;
    Clipboard& clipboard = Shared();
    std::lock_guard guard(clipboard.mutex);
    const Flavor* flavor = nullptr;
    OSStatus result = FindFlavor(clipboard, scrap, type, &flavor);
    if (result != noErr) return result;
    Size count = std::min(*byteCount, static_cast<Size>(flavor->bytes.size()));
    if (count > 0 && destination == nullptr) return nilScrapFlavorDataErr;
    if (count > 0) flavor->bytes.copy(static_cast<char*>(destination), static_cast<size_t>(count));
    *byteCount = count;
    return noErr;
}

OSStatus ClearCurrentScrap() {
    Clipboard& clipboard = Shared();
    std::lock_guard guard(clipboard.mutex);
    StartNewClipboard(clipboard);
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags flags, Size size,
                        const void* data) {
    if (size < 0) return illegalScrapFlavorSizeErr;
    if (size > 0 && data == nullptr) return nilScrapFlavorDataErr;
    Clipboard& clipboard = Shared();
    std::lock_guard guard(clipboard.mutex);
    const Flavor* existing = nullptr;
    OSStatus result = FindFlavor(clipboard, scrap, type, &existing);
    if (result == noErr) return duplicateScrapFlavorErr;
    if (result != noTypeErr) return result;
    std::string bytes =
        size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    if (type == kScrapFlavorTypeText && toolbox::scrap::SystemClipboardLive()) {
        auto script = static_cast<int>(GetScriptManagerVariable(smSysScript));
        std::string utf8 = toolbox::scrap::ScriptBytesToUtf8(bytes, script);
        if (toolbox::scrap::PublishSystemText(utf8)) clipboard.systemTextSeen = utf8;
    }
    clipboard.flavors.push_back(Flavor{type, flags, std::move(bytes)});
    return noErr;
}
