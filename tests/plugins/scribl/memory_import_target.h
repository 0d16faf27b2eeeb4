// An importer target in memory: the field's buffers as byte vectors, items as records,
// script conversions through iconv (Mac Roman, Mac Japanese's Shift-JIS base, Mac
// Cyrillic; other scripts raise kRuntimeFailure as the kernel does for those it lacks).
// A raise throws ImportFailure. The unit tests and the fuzz targets import through it.
#pragma once

#include <map>

#include "importers/import_target.h"

namespace scribl::importers {

// Thrown by value and not derived from std::exception, so a test has to catch this type by name to
// read the code, which arrives exactly as fail was given it.
struct ImportFailure {
    int32_t code;
};

// One record type serves both hot text and pictures. The optionals keep "never set" apart from an
// empty string or a zero.
struct MemoryItem {
    bool picture = false;
    int32_t from = 0, to = 0;
    std::optional<std::string> hotText;
    std::optional<int32_t> width, height;
    std::string url;
    std::vector<uint8_t> data;
};

class MemoryImportTarget final : public ImportTarget {
  public:
    // Raw bytes, open to tests, which can fill them before an import and compare them after it.
    std::vector<uint8_t> text, paragraphs, styles, blocks;
    std::vector<MemoryItem> items;
    HotTextStyle hot;
    std::string title, baseUrl;
    // A test sets this and the sizes below to play the field's state. An import can change the
    // character set through setCharacterSet, while the sizes and heightAdjuster have no setter
    // here.
    int32_t fieldCharacterSet = 0;
    int32_t width = 0, height = 0;
    bool heightAdjuster = false;

    // The throw is what keeps the noreturn promise: code after a call to fail is never reached.
    [[noreturn]] void fail(int32_t code) override { throw ImportFailure{code}; }
    int32_t textSize() override { return int32_t(text.size()); }
    void appendText(std::span<const uint8_t> bytes) override {
        text.insert(text.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> readText(int32_t offset, int32_t count) override;
    // Blocks, items, title and base URL stay as they are, so whoever wants those gone has to reset
    // them separately.
    void clearTextAndRecords() override {
        text.clear();
        paragraphs.clear();
        styles.clear();
    }
    // Paragraphs and styles are searched in separate vectors, so an answer for one means nothing
    // in the other.
    int32_t findOrAppendParagraph(std::span<const uint8_t> record) override {
        return findOrAppend(paragraphs, record);
    }
    int32_t findOrAppendStyle(std::span<const uint8_t> record) override {
        return findOrAppend(styles, record);
    }
    // The callback gets the whole vector as a span: it can change bytes in place but not the
    // length. The span must not be kept, since a later append may move the storage.
    void editStyles(const std::function<void(std::span<uint8_t>)>& edit) override { edit(styles); }
    int32_t blockDataSize() override { return int32_t(blocks.size()); }
    // Growing adds zero bytes at the end; shrinking drops the tail and keeps the bytes before it.
    void setBlockDataSize(int32_t size) override { blocks.resize(size_t(size)); }
    void appendBlock(std::span<const uint8_t> bytes) override {
        blocks.insert(blocks.end(), bytes.begin(), bytes.end());
    }
    void editBlocks(const std::function<void(std::span<uint8_t>)>& edit) override { edit(blocks); }
    int32_t addHotItem(int32_t from, int32_t to, const std::optional<std::string>& hotText) override;
    void setHotItemEnd(int32_t position, int32_t to) override { item(position).to = to; }
    int32_t addPictureItem() override;
    // Both branches are lvalues of the same type, so the parenthesised choice can be assigned to.
    // Whatever is not Width lands in height.
    void setPictureNumber(int32_t position, PictureNumber which, int32_t value) override {
        (which == PictureNumber::Width ? item(position).width : item(position).height) = value;
    }
    // Empty until a number is stored, so a stored 0 can be told from none.
    std::optional<int32_t> pictureNumber(int32_t position, PictureNumber which) override {
        return which == PictureNumber::Width ? item(position).width : item(position).height;
    }
    void setPictureUrl(int32_t position, const std::string& url) override { item(position).url = url; }
    int32_t pictureDataSize(int32_t position) override { return int32_t(item(position).data.size()); }
    void setPictureDataSize(int32_t position, int32_t size) override;
    void writePictureData(int32_t position, int32_t offset, std::span<const uint8_t> bytes) override;
    HotTextStyle hotTextStyle() override { return hot; }
    void setTitle(const std::string& utf8) override { title = utf8; }
    void setBaseUrl(const std::string& utf8) override { baseUrl = utf8; }
    int32_t runtimeWidth() override { return width; }
    int32_t runtimeHeight() override { return height; }
    bool isHeightAdjusterData() override { return heightAdjuster; }
    int32_t characterSet() override { return fieldCharacterSet; }
    void setCharacterSet(int32_t code) override { fieldCharacterSet = code; }
    std::string encode(int16_t script, std::string_view utf8) override;
    std::string decode(int16_t script, std::string_view bytes) override;

  private:
    static int32_t findOrAppend(std::vector<uint8_t>& data, std::span<const uint8_t> record);
    // The callers above use the reference within one expression. Keep it that way, because adding
    // to a vector can invalidate references to its elements.
    MemoryItem& item(int32_t position);
};

} // namespace scribl::importers
