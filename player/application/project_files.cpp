// Project file extensions.
#include "project_files.h"

#include <cctype>

namespace player {

namespace {
const char* const gXProjectFileExtension1 = "xp";
const char* const gProjectFileExtension2 = "qp";

bool sameIgnoringCase(std::string_view text, std::string_view extension) {
    // Equal lengths let the loop index both views with one counter.
    if (text.size() != extension.size()) return false;
    // The casts matter because tolower is undefined for negative char values, which non-ASCII path
    // bytes can be.
    for (std::size_t index = 0; index < text.size(); ++index)
        if (std::tolower(static_cast<unsigned char>(text[index])) !=
            std::tolower(static_cast<unsigned char>(extension[index])))
            return false;
    return true;
}
} // namespace

int FilterExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return 1;
    // A dot inside a folder name counts too: "/a.xp/notes" yields "xp/notes" and answers 1. After
    // a trailing dot, substr gives an empty view, which matches neither.
    const std::string_view extension = path.substr(dot + 1);
    return sameIgnoringCase(extension, gXProjectFileExtension1) ||
                   sameIgnoringCase(extension, gProjectFileExtension2)
               ? 0
               : 1;
}

} // namespace player
