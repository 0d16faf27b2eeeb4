// The command-to-item table: menu items carry, as their command ID, their item number in
// the menu bar's table of items; the eight standard commands have fixed item numbers.
// An ID that is none of them is its own item number when it lies in 1 to the table's
// size (compared unsigned); any other command never reaches the qel side.
#pragma once

#include <toolbox/menus.h>

#include <cstdint>
#include <optional>

namespace editor {

// The item number of a standard command, or nothing for any other ID.
std::optional<int32_t> standardItemOf(MenuCommand command);

// The item number of command in a table of count items, or nothing when it has none.
// count is asked for only for an ID that is no standard command.
template <typename CountSource> std::optional<int32_t> itemOf(MenuCommand command, CountSource&& count) {
    if (std::optional<int32_t> standard = standardItemOf(command)) return standard;
    if (command == 0 || command > static_cast<uint32_t>(count())) return std::nullopt;
    return static_cast<int32_t>(command);
}

} // namespace editor
