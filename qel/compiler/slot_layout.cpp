// Ordering the root lists of a parse after a slot layout, and numbering them again.

#include "slot_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "model/model_reports.h"

namespace qel {
namespace {

// An entity entry of a root list and the slot the layout gives it.
struct PlacedEntry {
    ParseNode* entry;
    uint32_t slot;
};

// The root lists in the order their entries are numbered.
std::array<ParseNode*, 6> numberedLists(const ParserRecord* parser) {
    return {parser->references, parser->variables, parser->programs,
            parser->messages,   parser->classes,   parser->objects};
}

// A name as the symbol table compares it: ASCII letters folded, other bytes as they are.
std::string foldedName(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The name an entry's slot goes by, or "" for an entry without one.
const char* entryName(const ParseNode* entry) {
    ParseNode* name = firstChild(entry);
    SymbolRecord* symbol = name != nullptr ? nodeSymbol(name) : nullptr;
    return symbol != nullptr ? symbolName(symbol) : "";
}

// Slots of the layout by folded name; a name given twice is reported.
bool indexLayout(const std::vector<std::string>& layout, std::unordered_map<std::string, uint32_t>& slotOf) {
    bool unique = true;
    for (uint32_t slot = 0; slot < layout.size(); ++slot) {
        if (slotOf.emplace(foldedName(layout[slot]), slot).second) continue;
        reportModelError(nullptr, -1, "%s is twice in the slot layout (slots %u and %u)",
                         layout[slot].c_str(), slotOf[foldedName(layout[slot])], slot);
        unique = false;
    }
    return unique;
}

// Each root list's entries with their layout slots, in slot order; every entity the
// layout leaves out and every layout name that names no entity is reported.
bool placeEntries(const ParserRecord* parser, const std::vector<std::string>& layout,
                  const std::unordered_map<std::string, uint32_t>& slotOf,
                  std::array<std::vector<PlacedEntry>, 6>& placed) {
    bool complete = true;
    std::vector<bool> named(layout.size(), false);
    auto lists = numberedLists(parser);
    for (size_t kind = 0; kind < lists.size(); ++kind) {
        for (ParseNode* entry = firstChild(lists[kind]); entry != nullptr; entry = nextSibling(entry)) {
            const char* name = entryName(entry);
            auto found = slotOf.find(foldedName(name));
            if (found == slotOf.end()) {
                fqReportParserError(childAt(entry, 1), "%s has no slot in the slot layout", name);
                complete = false;
                continue;
            }
            named[found->second] = true;
            placed[kind].push_back({entry, found->second});
        }
        std::sort(placed[kind].begin(), placed[kind].end(),
                  [](const PlacedEntry& a, const PlacedEntry& b) { return a.slot < b.slot; });
    }
    for (uint32_t slot = 0; slot < layout.size(); ++slot) {
        if (named[slot] || slotOf.at(foldedName(layout[slot])) != slot) continue;
        reportModelError(nullptr, -1, "slot %u of the slot layout, %s, names nothing in the module", slot,
                         layout[slot].c_str());
        complete = false;
    }
    return complete;
}

// Whether numbering the ordered lists gives every entry its layout slot: the layout keeps
// each kind's slots together, in the kinds' order. Otherwise the first slot that numbering
// reaches among another kind's entries is reported at the entity the layout gives it.
bool kindsInOrder(const std::array<std::vector<PlacedEntry>, 6>& placed) {
    static const char* const kKindNames[] = {"references", "variables", "programs",
                                             "messages",   "classes",   "objects"};
    uint32_t next = 0;
    for (size_t kind = 0; kind < placed.size(); ++kind) {
        for (const PlacedEntry& place : placed[kind]) {
            if (place.slot == next) {
                next += 1;
                continue;
            }
            for (const auto& list : placed) {
                for (const PlacedEntry& other : list) {
                    if (other.slot != next) continue;
                    fqReportParserError(
                        childAt(other.entry, 1),
                        "%s cannot take slot %u of the slot layout, among the %s: slots go to "
                        "references, variables, programs, messages, classes and objects, in "
                        "this order",
                        entryName(other.entry), next, kKindNames[kind]);
                }
            }
            return false;
        }
    }
    return true;
}

} // namespace

bool arrangeSlots(ParserRecord* parser, const std::vector<std::string>& layout) {
    gqParser = parser;
    std::unordered_map<std::string, uint32_t> slotOf;
    std::array<std::vector<PlacedEntry>, 6> placed;
    bool unique = indexLayout(layout, slotOf);
    if (!placeEntries(parser, layout, slotOf, placed) || !unique || !kindsInOrder(placed)) return false;
    auto lists = numberedLists(parser);
    for (size_t kind = 0; kind < lists.size(); ++kind) {
        while (ParseNode* first = firstChild(lists[kind]))
            fqRemoveNode(lists[kind], first);
        for (const PlacedEntry& place : placed[kind])
            fqAppendNode(lists[kind], place.entry);
    }
    fqIndexRoots();
    return true;
}

} // namespace qel
