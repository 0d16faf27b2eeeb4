// Layouts of the dialog resources: 'DLOG' and 'ALRT' templates, 'DITL' item lists
// and 'CNTL' control templates. All numbers big-endian; rectangles are top, left,
// bottom, right.
#include "resources/layouts.h"

#include <toolbox/resource_layouts.h>

#include <array>
#include <optional>
#include <utility>

namespace toolbox::resources {

namespace {

using namespace resource_layout;

// Positioning words that may follow a dialog or alert template.
constexpr std::array<std::pair<std::string_view, unsigned>, 10> kPositions{
    {{"none", kPositionNone},
     {"center-main-screen", kPositionCenterMainScreen},
     {"alert-main-screen", kPositionAlertMainScreen},
     {"stagger-main-screen", kPositionStaggerMainScreen},
     {"center-parent-window", kPositionCenterParentWindow},
     {"alert-parent-window", kPositionAlertParentWindow},
     {"stagger-parent-window", kPositionStaggerParentWindow},
     {"center-parent-screen", kPositionCenterParentScreen},
     {"alert-parent-screen", kPositionAlertParentScreen},
     {"stagger-parent-screen", kPositionStaggerParentScreen}}};

// What the data of a dialog item holds.
enum class ItemData { Text, ResourceID, Nothing };

// Dialog item kinds: their word, type byte and data.
struct ItemKind {
    // Compared with token 1 of an "item" line; the words in kItemKinds must stay distinct, as a
    // later match would replace an earlier one.
    std::string_view word;
    // Type without the disabled bit, which BuildItemList adds per item.
    unsigned type;
    // Decides whether the token after the rectangle is read as a string, read as a number, or not
    // expected.
    ItemData data;
};

// The size is spelled out, so it has to grow with the rows: a size above the number of rows would
// leave a blank entry whose word is empty.
constexpr std::array<ItemKind, 9> kItemKinds{{{"user", kUserItem, ItemData::Nothing},
                                              {"button", kButtonItem, ItemData::Text},
                                              {"checkbox", kCheckBoxItem, ItemData::Text},
                                              {"radio", kRadioButtonItem, ItemData::Text},
                                              {"control", kResourceControlItem, ItemData::ResourceID},
                                              {"text", kStaticTextItem, ItemData::Text},
                                              {"edit", kEditTextItem, ItemData::Text},
                                              {"icon", kIconItem, ItemData::ResourceID},
                                              {"picture", kPictureItem, ItemData::ResourceID}}};
// Most items a list may hold (its count is stored as a signed 16-bit count minus one).
constexpr std::size_t kMaximumItems = 32767;

// Fields common to the templates, each remembered once.
struct TemplateFields {
    std::optional<Rect> bounds;
    std::optional<SInt16> items;
    // Stays empty when no position line is given, and then no word is written at all; "none" is
    // different, as it writes kPositionNone.
    std::optional<unsigned> position;
};

// Reads a field shared by 'DLOG' and 'ALRT'; false when the line is some other field.
bool ReadTemplateField(const SourceLine& line, TemplateFields& fields) {
    // The builders call this first and try their own fields only on false, in which case the
    // fields are left untouched.
    std::string_view field = Keyword(line);
    if (field == "bounds") {
        ReadRectField(line, fields.bounds);
    } else if (field == "items") {
        ReadSigned16Field(line, fields.items);
    } else if (field == "position") {
        // The position must still be empty past this point, because the check after the loop takes
        // an empty value to mean that the word matched no table entry.
        if (fields.position) RepeatedField(line);
        ExpectTokenCount(line, 2);
        std::string_view word = WordAt(line, 1);
        for (const auto& [name, value] : kPositions)
            if (name == word) fields.position = value;
        if (!fields.position) throw ParseFailure{line.number, "unknown position '" + std::string(word) + "'"};
    } else {
        return false;
    }
    return true;
}

// Requires the fields every template needs.
void RequireTemplateFields(const ResourceBlock& block, const TemplateFields& fields) {
    // Runs once the whole block is read, so lines may come in any order, and before the builders
    // dereference bounds and items.
    if (!fields.bounds) BlockFailure(block, "needs a 'bounds' line");
    if (!fields.items) BlockFailure(block, "needs an 'items' line");
}

} // namespace

// 'DLOG': bounds, proc, visible, 0, go-away, 0, refcon, items ID, title, pad, [position].
std::vector<unsigned char> BuildDialog(const ResourceBlock& block) {
    TemplateFields fields;
    std::optional<SInt16> definition;
    std::optional<bool> visible, goAway;
    std::optional<SInt32> reference;
    std::optional<std::string> title;
    // Values are collected first and written afterwards, because the byte order of the template is
    // fixed while the order of the lines is free.
    for (const SourceLine& line : block.lines) {
        if (ReadTemplateField(line, fields)) continue;
        std::string_view field = Keyword(line);
        if (field == "proc") {
            ReadSigned16Field(line, definition);
        } else if (field == "visible" || field == "invisible") {
            // Both words fill the same optional, with true for "visible" and false for
            // "invisible"; with neither, the dialog is written as visible.
            ReadFlagField(line, visible, field == "visible");
        } else if (field == "goaway") {
            ReadFlagField(line, goAway, true);
        } else if (field == "refcon") {
            ReadReferenceField(line, reference);
        } else if (field == "title") {
            ReadStringField(line, title);
        } else {
            UnknownField(line, block);
        }
    }
    RequireTemplateFields(block, fields);
    ByteWriter writer;
    writer.PutRect(*fields.bounds);
    // The cast keeps the bit pattern of a negative number, so -1 is written as 0xFFFF.
    writer.Put16(static_cast<UInt16>(definition.value_or(0)));
    writer.Put8(visible.value_or(true) ? 1 : 0);
    // Filler after a one-byte flag keeps the next field on an even offset: the flag is at 10, this
    // byte at 11, the go-away flag at 12, its filler at 13 and the refcon at 14.
    writer.Put8(0);
    writer.Put8(goAway.value_or(false) ? 1 : 0);
    writer.Put8(0);
    writer.Put32(static_cast<UInt32>(reference.value_or(0)));
    writer.Put16(static_cast<UInt16>(*fields.items));
    writer.PutPascalString(title.value_or(""));
    // The title starts at offset 20 and takes a length byte plus its text, so "Open" ends at 25
    // and one pad byte puts the position word at 26.
    writer.AlignToWord();
    if (fields.position) writer.Put16(*fields.position);
    return writer.Take();
}

// 'ALRT': bounds, items ID, stages, [position].
std::vector<unsigned char> BuildAlert(const ResourceBlock& block) {
    TemplateFields fields;
    std::optional<unsigned> stages;
    for (const SourceLine& line : block.lines) {
        if (ReadTemplateField(line, fields)) continue;
        // What follows treats the line as "stages", so it relies on UnknownField not returning.
        if (Keyword(line) != "stages") UnknownField(line, block);
        if (stages) RepeatedField(line);
        ExpectTokenCount(line, 2);
        // One number covers the four stages together. An explicit 0 is kept as 0; only a missing
        // line brings in the default below.
        stages = static_cast<unsigned>(NumberAt(line, 1, 0, 0xFFFF));
    }
    RequireTemplateFields(block, fields);
    ByteWriter writer;
    writer.PutRect(*fields.bounds);
    writer.Put16(static_cast<UInt16>(*fields.items));
    // Four stages of: default item 1, box drawn, sound 1.
    writer.Put16(stages.value_or(0x5555));
    // No padding is needed here: rectangle, items ID and stages make 12 bytes.
    if (fields.position) writer.Put16(*fields.position);
    return writer.Take();
}

// 'DITL': count - 1, then per item: 4 zero bytes, rect, type, data length, data, pad.
std::vector<unsigned char> BuildItemList(const ResourceBlock& block) {
    // Items go to a writer of their own because the count comes before them in the layout but is
    // known only after the last line.
    ByteWriter items;
    std::size_t count = 0;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "item") UnknownField(line, block);
        std::string_view word = WordAt(line, 1);
        const ItemKind* kind = nullptr;
        for (const ItemKind& candidate : kItemKinds)
            if (candidate.word == word) kind = &candidate;
        if (!kind) throw ParseFailure{line.number, "unknown item kind '" + std::string(word) + "'"};
        Rect rect = RectAt(line, 2);
        // Index of the first unread token, as the rectangle took tokens 2 to 5. For a button with
        // the text "OK" and "disabled", the text is token 6, the flag token 7, and next ends at 8.
        std::size_t next = 6;
        std::string data;
        if (kind->data == ItemData::Text) {
            data = StringAt(line, next++);
        } else if (kind->data == ItemData::ResourceID) {
            UInt16 id = static_cast<UInt16>(Signed16At(line, next++));
            // The ID is split by hand, high byte first, since it is written as length-prefixed
            // data: 128 becomes the bytes 0x00 0x80 after a length of 2.
            data = {static_cast<char>(id >> 8), static_cast<char>(id & 0xFF)};
        }
        unsigned type = kind->type;
        // Only a bare word counts as the flag; a quoted "disabled" here stays unread and makes the
        // token count below differ.
        if (next < line.tokens.size() && line.tokens[next].kind == TokenKind::Bare &&
            line.tokens[next].text == "disabled") {
            type |= kItemDisabled;
            ++next;
        }
        // The expected count depends on the item kind and the optional flag, so it can be checked
        // only now.
        ExpectTokenCount(line, next);
        if (++count > kMaximumItems)
            throw ParseFailure{line.number, "more than " + std::to_string(kMaximumItems) + " items"};
        items.Put32(0); // handle or procedure, filled in by the Dialog Manager
        items.PutRect(rect);
        items.Put8(type);
        // Kinds without data still write a zero length byte. With 14 bytes before the data, "OK"
        // ends the item at 16 and needs no pad, while "Yes" ends at 17 and gets one, so the next
        // item starts on an even offset.
        items.PutPascalString(data);
        items.AlignToWord();
    }
    // Also keeps the subtraction below from wrapping around at a count of 0.
    if (count == 0) BlockFailure(block, "an item list needs at least one 'item' line");
    std::vector<unsigned char> body = items.Take();
    ByteWriter writer;
    // A list of three items stores 2. This word is two bytes long, so the even offsets inside the
    // body stay even once it is appended.
    writer.Put16(static_cast<unsigned>(count - 1));
    std::vector<unsigned char> bytes = writer.Take();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// 'CNTL': bounds, value, visible, 0, maximum, minimum, proc, refcon, title.
std::vector<unsigned char> BuildControl(const ResourceBlock& block) {
    std::optional<Rect> bounds;
    std::optional<SInt16> value, minimum, maximum, definition;
    std::optional<bool> visible;
    std::optional<SInt32> reference;
    std::optional<std::string> title;
    for (const SourceLine& line : block.lines) {
        std::string_view field = Keyword(line);
        if (field == "bounds") {
            ReadRectField(line, bounds);
        } else if (field == "value") {
            ReadSigned16Field(line, value);
        } else if (field == "minimum") {
            ReadSigned16Field(line, minimum);
        } else if (field == "maximum") {
            ReadSigned16Field(line, maximum);
        } else if (field == "proc") {
            ReadSigned16Field(line, definition);
        } else if (field == "visible" || field == "invisible") {
            ReadFlagField(line, visible, field == "visible");
        } else if (field == "refcon") {
            ReadReferenceField(line, reference);
        } else if (field == "title") {
            ReadStringField(line, title);
        } else {
            UnknownField(line, block);
        }
    }
    // The bounds are the one required field; missing numbers become 0, the control is visible and
    // the title empty.
    if (!bounds) BlockFailure(block, "needs a 'bounds' line");
    ByteWriter writer;
    writer.PutRect(*bounds);
    writer.Put16(static_cast<UInt16>(value.value_or(0)));
    writer.Put8(visible.value_or(true) ? 1 : 0);
    writer.Put8(0);
    // Maximum goes before minimum in this layout. Both are 16-bit, so swapping them would not
    // change the size and would be easy to miss.
    writer.Put16(static_cast<UInt16>(maximum.value_or(0)));
    writer.Put16(static_cast<UInt16>(minimum.value_or(0)));
    writer.Put16(static_cast<UInt16>(definition.value_or(0)));
    writer.Put32(static_cast<UInt32>(reference.value_or(0)));
    // Nothing follows the title, so unlike in BuildDialog it is not padded to an even length.
    writer.PutPascalString(title.value_or(""));
    return writer.Take();
}

} // namespace toolbox::resources
