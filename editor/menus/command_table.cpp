// The standard commands' item numbers (command_table.h).
#include "command_table.h"

namespace editor {

namespace {

struct StandardCommand {
    MenuCommand command;
    int32_t item;
};
// The space in "cut " is part of its four-byte code. itemOf returns these numbers without checking
// them against the menu bar's count.
constexpr StandardCommand kStandardCommands[] = {
    {MakeFourCharCode("quit"), 14}, {MakeFourCharCode("undo"), 15}, {MakeFourCharCode("cut "), 16},
    {MakeFourCharCode("copy"), 17}, {MakeFourCharCode("past"), 18}, {MakeFourCharCode("clea"), 19},
    {MakeFourCharCode("sall"), 20}, {MakeFourCharCode("pref"), 26},
};

} // namespace

std::optional<int32_t> standardItemOf(MenuCommand command) {
    for (const StandardCommand& entry : kStandardCommands)
        if (entry.command == command) return entry.item;
    // No match leaves the choice to the caller: itemOf range-checks the ID, contextualItemOf takes
    // it as it is.
    return std::nullopt;
}

} // namespace editor
