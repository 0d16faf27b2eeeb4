// Fuzzes the resource file reader. The input is a resource file's text, optionally
// followed by a line "%%file%%" and the bytes served for every picture file it names,
// so that the PNG decoder behind 'PICT' resources is reached with mutated data too.
// Built layouts are walked back as their readers would and must end exactly at their size.
#include "resources/resource_parser.h"

#include <toolbox/resources.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace toolbox::resources;

constexpr std::string_view kFileSeparator = "\n%%file%%\n";

// Stops the run when a built layout disagrees with its own structure.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Walks count length-prefixed strings from offset; answers the offset after them.
std::size_t SkipStrings(const std::vector<unsigned char>& data, std::size_t offset, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        Require(offset < data.size());
        offset += 1 + data[offset];
    }
    return offset;
}

// Checks the layouts whose size follows from their own counts.
void CheckLayout(const ResourceEntry& entry) {
    const std::vector<unsigned char>& data = entry.data;
    if (entry.type == kStringListResourceType) {
        Require(data.size() >= 2);
        Require(SkipStrings(data, 2, ReadBigEndian16(data.data())) == data.size());
    } else if (entry.type == kMenuBarResourceType) {
        Require(data.size() >= 2 && data.size() == 2 + 2 * std::size_t(ReadBigEndian16(data.data())));
    } else if (entry.type == kErrorRangeResourceType) {
        Require(data.size() % 6 == 0);
    } else if (entry.type == kMenuResourceType) {
        std::size_t offset = SkipStrings(data, 14, 1);
        while (offset < data.size() && data[offset] != 0)
            offset = SkipStrings(data, offset, 1) + 4;
        Require(offset + 1 == data.size());
    } else if (entry.type == kItemListResourceType) {
        Require(data.size() >= 2);
        std::size_t offset = 2;
        for (std::size_t item = 0; item <= ReadBigEndian16(data.data()); ++item) {
            Require(offset + 14 <= data.size());
            std::size_t length = data[offset + 13];
            offset += 14 + length + (length % 2);
        }
        Require(offset == data.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    std::string_view text = input, served;
    if (std::size_t separator = input.find(kFileSeparator); separator != std::string_view::npos) {
        text = input.substr(0, separator);
        served = input.substr(separator + kFileSeparator.size());
    }
    ResourceFileLoader loader = [served](std::string_view, std::vector<unsigned char>& file, std::string&) {
        file.assign(served.begin(), served.end());
        return true;
    };
    std::vector<ResourceEntry> entries;
    std::string error;
    if (ParseResourceFile(text, "fuzz.resources", loader, entries, error)) {
        for (const ResourceEntry& entry : entries)
            CheckLayout(entry);
    } else {
        Require(error.rfind("fuzz.resources:", 0) == 0);
    }
    return 0;
}
