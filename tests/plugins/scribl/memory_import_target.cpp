// The importer target in memory.
#include "memory_import_target.h"

#include <iconv.h>

#include <cstring>

#include "field/records.h"
#include "importers/text_decoder.h"

namespace scribl::importers {

namespace {

// The one code for each refusal in this file, so a caller cannot tell a bad position from a script
// without a converter.
constexpr int32_t kRuntimeFailure = 0x20000001;

// Returns null for a script it does not list; encode and decode test for that before they open a
// converter.
const char* iconvName(int16_t script) {
    switch (script) {
    case 0:
        return "MACINTOSH";
    case 1:
        return "SHIFT_JIS";
    case 7:
        return "MAC-CYRILLIC";
    default:
        return nullptr;
    }
}

// The byte count of the UTF-8 character at text[at].
size_t characterLength(std::string_view text, size_t at) {
    auto lead = uint8_t(text[at]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Limits a character cut off by the end of the text to the bytes that are there, so encode
    // never copies past it.
    return std::min(length, text.size() - at);
}

} // namespace

std::vector<uint8_t> MemoryImportTarget::readText(int32_t offset, int32_t count) {
    // Negative values are refused first, because the casts to size_t would turn them into huge
    // ones.
    if (offset < 0 || count < 0 || size_t(offset) + size_t(count) > text.size()) fail(kRuntimeFailure);
    return std::vector<uint8_t>(text.begin() + offset, text.begin() + offset + count);
}

// Returns the zero-based index of the record, reusing an equal one. Appending 16 bytes to 32 gives
// 48 / 16 - 1 = 2. The record must not be empty, and must not be a view into data, which the
// insert may move.
int32_t MemoryImportTarget::findOrAppend(std::vector<uint8_t>& data, std::span<const uint8_t> record) {
    int32_t found = records::findRecord(data, record);
    if (found >= 0) return found;
    data.insert(data.end(), record.begin(), record.end());
    return int32_t(data.size() / record.size()) - 1;
}

// Positions start at 1, matching what addHotItem and addPictureItem return.
MemoryItem& MemoryImportTarget::item(int32_t position) {
    if (position < 1 || size_t(position) > items.size()) fail(kRuntimeFailure);
    return items[size_t(position) - 1];
}

int32_t MemoryImportTarget::addHotItem(int32_t from, int32_t to, const std::optional<std::string>& hotText) {
    MemoryItem made;
    made.from = from;
    made.to = to;
    // An empty hot text is treated like a missing one and leaves the item's unset.
    if (hotText && !hotText->empty()) made.hotText = hotText;
    items.push_back(std::move(made));
    return int32_t(items.size());
}

int32_t MemoryImportTarget::addPictureItem() {
    items.emplace_back().picture = true;
    return int32_t(items.size());
}

void MemoryImportTarget::setPictureDataSize(int32_t position, int32_t size) {
    // The limit is 64 MiB, itself still allowed.
    if (size < 0 || size > (64 << 20)) fail(kRuntimeFailure);
    item(position).data.resize(size_t(size));
}

// Never enlarges the data, so setPictureDataSize has to come first with the full size.
void MemoryImportTarget::writePictureData(int32_t position, int32_t offset, std::span<const uint8_t> bytes) {
    std::vector<uint8_t>& data = item(position).data;
    if (offset < 0 || size_t(offset) + bytes.size() > data.size()) fail(kRuntimeFailure);
    std::memcpy(data.data() + offset, bytes.data(), bytes.size());
}

// Converts one character at a time, so one that the script lacks costs a single "?" and the rest
// still converts.
std::string MemoryImportTarget::encode(int16_t script, std::string_view utf8) {
    const char* name = iconvName(script);
    if (name == nullptr) fail(kRuntimeFailure);
    iconv_t converter = iconv_open(name, "UTF-8");
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = characterLength(utf8, at);
        // Four bytes are enough, as characterLength returns no more.
        char in[4];
        std::memcpy(in, utf8.data() + at, length);
        char buffer[8];
        char* inAt = in;
        char* outAt = buffer;
        size_t inLeft = length, outLeft = sizeof buffer;
        if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == size_t(-1))
            out += '?';
        else
            out.append(buffer, size_t(outAt - buffer));
        at += length;
    }
    iconv_close(converter);
    return out;
}

std::string MemoryImportTarget::decode(int16_t script, std::string_view bytes) {
    const char* name = iconvName(script);
    if (name == nullptr) fail(kRuntimeFailure);
    TextDecoder decoder(name);
    std::string out;
    decoder.decode(bytes, out);
    // Comes after the last bytes and writes to the same string, so its output follows theirs.
    decoder.finish(out);
    return out;
}

} // namespace scribl::importers
