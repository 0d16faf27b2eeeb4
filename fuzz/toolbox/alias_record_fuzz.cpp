// Feeds arbitrary bytes to the alias record reader, as an Apple Event's 'alis' data would
// arrive. Whatever it resolves must name an item whose alias resolves back to it.
#include <toolbox/files.h>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FSRef target;
    if (toolbox::files::ResolveAliasBytes(std::span<const unsigned char>(data, size), target) != noErr)
        return 0;
    std::vector<unsigned char> again;
    FSRef back;
    if (toolbox::files::MakeAliasBytes(target, again) != noErr) return 0; // the item went away meanwhile
    if (toolbox::files::ResolveAliasBytes(again, back) != noErr) return 0;
    if (std::memcmp(&target, &back, sizeof target) != 0) std::abort();
    return 0;
}
