// Layout of 'MENU' resources.
//
// Big-endian: menu ID, width 0, height 0, definition ID, a zero word (16-bit each);
// enable flags (32-bit: bit 0 the whole menu, bit N item N for N = 1..31; items past
// 31 have no flag and are always enabled); title (length-prefixed); per item its text
// (length-prefixed), icon, key equivalent, mark and style bytes; a final zero byte.
// Command IDs of items are not part of these bytes: they travel beside them.
#include "resources/layouts.h"

#include <toolbox/resource_layouts.h>

#include <array>
#include <optional>
#include <utility>

namespace toolbox::resources {

namespace {

using namespace resource_layout;

// Highest item number with an enable flag.
constexpr std::size_t kLastFlaggedItem = kMenuLastFlaggedItem;
// Most items a menu may list (its item numbers are 16-bit in the Menu Manager).
constexpr std::size_t kMaximumItems = 32767;

// Style words and their bits in the style byte.
constexpr std::array<std::pair<std::string_view, unsigned>, 7> kStyleBits{{{"bold", 0x01},
                                                                           {"italic", 0x02},
                                                                           {"underline", 0x04},
                                                                           {"outline", 0x08},
                                                                           {"shadow", 0x10},
                                                                           {"condense", 0x20},
                                                                           {"extend", 0x40}}};

// One menu item as its layout stores it.
struct MenuItem {
    std::string text;
    unsigned icon = 0;
    unsigned key = 0;
    unsigned mark = 0;
    unsigned style = 0;
    bool enabled = true;
    UInt32 command = 0; // command ID, kept outside the layout
};

// A one-byte character option ("key" or "mark") given as a string.
unsigned CharacterOption(const SourceLine& line, std::size_t index) {
    const std::string& text = StringAt(line, index);
    if (text.size() != 1) throw ParseFailure{line.number, "expected a string of one byte"};
    return static_cast<unsigned char>(text[0]);
}

// A command ID: a type code ('open') or a number, not 0 (which means none).
UInt32 CommandOption(const SourceLine& line, std::size_t index) {
    UInt32 command = 0;
    if (index < line.tokens.size() && line.tokens[index].kind == TokenKind::TypeCode)
        command = line.tokens[index].code;
    else
        command = static_cast<UInt32>(NumberAt(line, index, 0, UINT32_MAX));
    if (command == 0) throw ParseFailure{line.number, "a command ID cannot be 0"};
    return command;
}

// The bit of a style word, or nullopt for a word that is not a style.
std::optional<unsigned> StyleBit(std::string_view word) {
    for (const auto& [name, bit] : kStyleBits)
        if (name == word) return bit;
    return std::nullopt;
}

// Reads an "item" line: the text, then options in any order.
MenuItem ReadItem(const SourceLine& line) {
    MenuItem item;
    item.text = StringAt(line, 1);
    // A zero length byte ends the item list, so an empty text would cut the menu short.
    if (item.text.empty()) throw ParseFailure{line.number, "an item's text cannot be empty"};
    std::optional<unsigned> submenu;
    bool keyGiven = false, markGiven = false, iconGiven = false, styleGiven = false;
    std::size_t index = 2;
    auto once = [&](bool& given) {
        if (given) throw ParseFailure{line.number, "option '" + line.tokens[index].text + "' given twice"};
        given = true;
    };
    while (index < line.tokens.size()) {
        std::string_view option = WordAt(line, index);
        if (option == "key") {
            once(keyGiven);
            item.key = CharacterOption(line, index + 1);
            index += 2;
        } else if (option == "mark") {
            once(markGiven);
            if (index + 1 < line.tokens.size() && line.tokens[index + 1].kind == TokenKind::String)
                item.mark = CharacterOption(line, index + 1);
            else
                item.mark = static_cast<unsigned>(NumberAt(line, index + 1, 0, 255));
            index += 2;
        } else if (option == "icon") {
            once(iconGiven);
            item.icon = static_cast<unsigned>(NumberAt(line, index + 1, 1, 255));
            index += 2;
        } else if (option == "submenu") {
            if (submenu) throw ParseFailure{line.number, "option 'submenu' given twice"};
            submenu = static_cast<unsigned>(NumberAt(line, index + 1, 1, 255));
            index += 2;
        } else if (option == "command") {
            if (item.command != 0) throw ParseFailure{line.number, "option 'command' given twice"};
            item.command = CommandOption(line, index + 1);
            index += 2;
        } else if (option == "disabled") {
            if (!item.enabled) throw ParseFailure{line.number, "option 'disabled' given twice"};
            item.enabled = false;
            index += 1;
        } else if (option == "style") {
            once(styleGiven);
            ++index;
            std::size_t first = index;
            while (index < line.tokens.size() && line.tokens[index].kind == TokenKind::Bare) {
                std::optional<unsigned> bit = StyleBit(line.tokens[index].text);
                if (!bit) break;
                if (item.style & *bit)
                    throw ParseFailure{line.number, "style '" + line.tokens[index].text + "' given twice"};
                item.style |= *bit;
                ++index;
            }
            if (index == first) throw ParseFailure{line.number, "'style' needs at least one style word"};
        } else {
            throw ParseFailure{line.number, "unknown item option '" + std::string(option) + "'"};
        }
    }
    if (submenu) {
        if (keyGiven || markGiven)
            throw ParseFailure{line.number, "a submenu item has no 'key' or 'mark': they hold the submenu"};
        item.key = kMenuSubmenuKey;
        item.mark = *submenu;
    }
    return item;
}

} // namespace

// 'MENU': header, enable flags, title, items, terminating zero.
std::vector<unsigned char> BuildMenu(const ResourceBlock& block, std::vector<UInt32>& itemCommands) {
    std::optional<SInt16> menuID, definition;
    std::optional<std::string> title;
    std::optional<bool> menuEnabled;
    std::vector<MenuItem> items;
    for (const SourceLine& line : block.lines) {
        std::string_view field = Keyword(line);
        if (field == "title") {
            ReadStringField(line, title);
        } else if (field == "id") {
            ReadSigned16Field(line, menuID);
        } else if (field == "proc") {
            ReadSigned16Field(line, definition);
        } else if (field == "disabled") {
            ReadFlagField(line, menuEnabled, false);
        } else if (field == "item" || field == "separator") {
            if (field == "item") {
                ExpectAtLeastTokens(line, 2);
                items.push_back(ReadItem(line));
            } else {
                ExpectTokenCount(line, 1);
                items.push_back(MenuItem{"-", 0, 0, 0, 0, false, 0});
            }
            if (items.size() > kMaximumItems)
                throw ParseFailure{line.number, "more than " + std::to_string(kMaximumItems) + " items"};
            if (!items.back().enabled && items.size() > kLastFlaggedItem)
                throw ParseFailure{line.number,
                                   "item " + std::to_string(items.size()) +
                                       " cannot be disabled: only items 1 to 31 have an enable flag"};
        } else {
            UnknownField(line, block);
        }
    }
    if (!title) BlockFailure(block, "needs a 'title' line");

    UInt32 enableFlags = menuEnabled.value_or(true) ? 1u : 0u;
    for (std::size_t index = 0; index < items.size() && index < kLastFlaggedItem; ++index)
        if (items[index].enabled) enableFlags |= UInt32{1} << (index + 1);
    // Items past 31 are always enabled; their bits do not exist, so set every unused
    // flag as the Menu Manager expects of a menu that has fewer items.
    for (std::size_t index = items.size(); index < kLastFlaggedItem; ++index)
        enableFlags |= UInt32{1} << (index + 1);

    ByteWriter writer;
    writer.Put16(static_cast<UInt16>(menuID.value_or(block.id)));
    writer.Put16(0); // width, computed by the Menu Manager
    writer.Put16(0); // height, computed by the Menu Manager
    writer.Put16(static_cast<UInt16>(definition.value_or(0)));
    writer.Put16(0);
    writer.Put32(enableFlags);
    writer.PutPascalString(*title);
    for (const MenuItem& item : items) {
        writer.PutPascalString(item.text);
        writer.Put8(item.icon);
        writer.Put8(item.key);
        writer.Put8(item.mark);
        writer.Put8(item.style);
    }
    writer.Put8(0);
    itemCommands.clear();
    for (const MenuItem& item : items)
        itemCommands.push_back(item.command);
    return writer.Take();
}

} // namespace toolbox::resources
