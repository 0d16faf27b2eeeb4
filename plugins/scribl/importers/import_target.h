// What an importer writes a styled text field through: the field's four buffers, its items
// and attributes, and the kernel's script encoders. The natives bind it to qel sends
// (qel_import_target.h); tests and the fuzz targets bind it to memory.
//
// Every method may raise: a qel target raises with fqJump, a memory target throws. Item
// positions count from 1, as COUNTITEMS and GETITEMAT do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scribl::importers {

// Codes the importers raise: a malformed document (also the kernel's kRuntimeFailure), an
// element stack that overflows or loses its root, no memory.
inline constexpr int32_t kMalformedDocument = 0x20000001;
inline constexpr int32_t kElementStackFailure = 0x20000000;
inline constexpr int32_t kNoMemory = 12;

// The field's hot-text settings (HOTTEXT... fields), read once per import.
struct HotTextStyle {
    bool coloured = false, underline = false, bold = false, italic = false;
    uint8_t red = 0, green = 0, blue = 0;
    // Face bits the settings add to link text (underline 4, bold 1, italic 2).
    uint8_t faceBits() const {
        return static_cast<uint8_t>((underline ? 4 : 0) | (bold ? 1 : 0) | (italic ? 2 : 0));
    }
};

// The picture item's numbers.
enum class PictureNumber { Width, Height };

class ImportTarget {
  public:
    virtual ~ImportTarget() = default;

    // Ends the import with code (a kernel error code).
    [[noreturn]] virtual void fail(int32_t code) = 0;

    // The text buffer.
    virtual int32_t textSize() = 0;
    virtual void appendText(std::span<const uint8_t> bytes) = 0;
    // count bytes of text at offset (both within the data).
    virtual std::vector<uint8_t> readText(int32_t offset, int32_t count) = 0;
    // The text, paragraph and style buffers hold no data.
    virtual void clearTextAndRecords() = 0;

    // The index of the first equal record, the record appended when none is equal.
    virtual int32_t findOrAppendParagraph(std::span<const uint8_t> record) = 0;
    virtual int32_t findOrAppendStyle(std::span<const uint8_t> record) = 0;
    // Runs edit over the style buffer's data, locked.
    virtual void editStyles(const std::function<void(std::span<uint8_t>)>& edit) = 0;

    // The block buffer.
    virtual int32_t blockDataSize() = 0;
    virtual void setBlockDataSize(int32_t size) = 0;
    virtual void appendBlock(std::span<const uint8_t> bytes) = 0;
    // Runs edit over the block buffer's data, locked.
    virtual void editBlocks(const std::function<void(std::span<uint8_t>)>& edit) = 0;

    // Items. addHotItem and addPictureItem append a new item and answer COUNTITEMS().
    // hotText is UTF-8 (NONE when absent).
    virtual int32_t addHotItem(int32_t from, int32_t to, const std::optional<std::string>& hotText) = 0;
    virtual void setHotItemEnd(int32_t position, int32_t to) = 0;
    virtual int32_t addPictureItem() = 0;
    virtual void setPictureNumber(int32_t position, PictureNumber which, int32_t value) = 0;
    // NONE when never written.
    virtual std::optional<int32_t> pictureNumber(int32_t position, PictureNumber which) = 0;
    virtual void setPictureUrl(int32_t position, const std::string& url) = 0;
    virtual int32_t pictureDataSize(int32_t position) = 0;
    virtual void setPictureDataSize(int32_t position, int32_t size) = 0;
    // Writes bytes at offset of the picture's data (within its data size).
    virtual void writePictureData(int32_t position, int32_t offset, std::span<const uint8_t> bytes) = 0;

    // The field.
    virtual HotTextStyle hotTextStyle() = 0;
    virtual void setTitle(const std::string& utf8) = 0;
    virtual void setBaseUrl(const std::string& utf8) = 0;
    virtual int32_t runtimeWidth() = 0;
    virtual int32_t runtimeHeight() = 0;
    virtual bool isHeightAdjusterData() = 0;
    virtual int32_t characterSet() = 0;
    virtual void setCharacterSet(int32_t code) = 0;

    // UTF-8 text in the encoding of script: characters the script cannot express become
    // '?'; a script without a converter raises kRuntimeFailure.
    virtual std::string encode(int16_t script, std::string_view utf8) = 0;
    // Bytes in the encoding of script as UTF-8 (invalid bytes as U+FFFD).
    virtual std::string decode(int16_t script, std::string_view bytes) = 0;
};

} // namespace scribl::importers
