// Whether one path lies inside another, by their text (neither is resolved).
#pragma once

#include <string>

namespace toolbox::files {

// True when path is folder itself or lies inside it.
inline bool IsInsideFolder(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder.back() == '/' || path[folder.size()] == '/'));
}

} // namespace toolbox::files
