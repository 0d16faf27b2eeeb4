// Resource file parser: blocks, their headers, duplicate detection and the dispatch
// of each block to the builder of its type's layout.
#include "resources/resource_parser.h"

#include "resources/layouts.h"

#include <toolbox/resources.h>

#include <map>
#include <utility>

namespace toolbox::resources {

namespace {

// Reads a "resource 'TYPE' ID [\"name\"]" header line into block.
void ReadHeader(const SourceLine& line, ResourceBlock& block) {
    if (line.tokens.size() < 2 || line.tokens[1].kind != TokenKind::TypeCode)
        throw ParseFailure{line.number, "expected a type code in quotes after 'resource', as in 'STR#'"};
    block.type = line.tokens[1].code;
    block.id = Signed16At(line, 2);
    if (line.tokens.size() > 3) {
        block.name = StringAt(line, 3);
        ExpectTokenCount(line, 4);
    }
    block.line = line.number;
}

// Builds the bytes of one block by its type, and what a type keeps beside its bytes.
std::vector<unsigned char> BuildLayout(const ResourceBlock& block, const ResourceFileLoader& loader,
                                       ResourceEntry& entry) {
    switch (block.type) {
    case kStringListResourceType:
        return BuildStringList(block);
    case kStringResourceType:
        return BuildString(block);
    case kErrorRangeResourceType:
        return BuildErrorRanges(block);
    case kMenuBarResourceType:
        return BuildMenuBar(block);
    case kMenuResourceType:
        return BuildMenu(block, entry.itemCommands);
    case kDialogResourceType:
        return BuildDialog(block);
    case kAlertResourceType:
        return BuildAlert(block);
    case kItemListResourceType:
        return BuildItemList(block);
    case kControlResourceType:
        return BuildControl(block);
    case kPictureResourceType:
        return BuildPicture(block, loader);
    default:
        return BuildRawBytes(block);
    }
}

// Parses every block of the lines into entries; throws ParseFailure.
void ParseBlocks(const std::vector<SourceLine>& lines, const ResourceFileLoader& loader,
                 std::vector<ResourceEntry>& entries) {
    std::map<std::pair<ResType, SInt16>, int> seen; // type and ID -> header line
    std::size_t index = 0;
    while (index < lines.size()) {
        const SourceLine& header = lines[index++];
        if (header.tokens[0].kind != TokenKind::Bare || header.tokens[0].text != "resource")
            throw ParseFailure{header.number,
                               "expected 'resource', found " + DescribeToken(header.tokens[0])};
        ResourceBlock block;
        ReadHeader(header, block);
        bool ended = false;
        while (index < lines.size()) {
            const SourceLine& line = lines[index++];
            const Token& first = line.tokens[0];
            if (first.kind == TokenKind::Bare && first.text == "end") {
                ExpectTokenCount(line, 1);
                ended = true;
                break;
            }
            if (first.kind == TokenKind::Bare && first.text == "resource")
                throw ParseFailure{line.number, "missing 'end' of the resource begun at line " +
                                                    std::to_string(block.line)};
            block.lines.push_back(line);
        }
        if (!ended) BlockFailure(block, "missing 'end'");
        auto [position, inserted] = seen.emplace(std::make_pair(block.type, block.id), block.line);
        if (!inserted)
            BlockFailure(block, "defined twice (first at line " + std::to_string(position->second) + ")");
        ResourceEntry entry;
        entry.type = block.type;
        entry.id = block.id;
        entry.name = block.name;
        entry.data = BuildLayout(block, loader, entry);
        entries.push_back(std::move(entry));
    }
}

} // namespace

// Parses text into entries, or reports the first mistake with file and line.
bool ParseResourceFile(std::string_view text, std::string_view fileName, const ResourceFileLoader& loader,
                       std::vector<ResourceEntry>& entries, std::string& error) {
    entries.clear();
    try {
        ParseBlocks(SplitIntoLines(text), loader, entries);
        return true;
    } catch (const ParseFailure& failure) {
        entries.clear();
        error = std::string(fileName) + ":" + std::to_string(failure.line) + ": " + failure.message;
        return false;
    }
}

} // namespace toolbox::resources
