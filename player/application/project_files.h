// Which files the player opens as projects: "xp" (XML) and "qp" (qel text) files.
#pragma once

#include <string_view>

namespace player {

// 0 when the text after the last "." of the whole path is "xp" or "qp" in any letter
// case, else 1 (also for a path without ".").
int FilterExtension(std::string_view path);

} // namespace player
