// The HTML importer's state for one import and the steps its element handlers share: the
// element stack, the pending text and its conversion, blocks and style runs.
//
// Each PARSE makes its own import, so an import started while another runs (from an
// item's INITIALIZE, or on another machine) leaves the first one alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "field/records.h"
#include "importers/block_writer.h"
#include "importers/html_tables.h"
#include "importers/import_target.h"
#include "importers/text_decoder.h"

namespace scribl::importers::html {

// Longest pending text, tag, attribute or entity name, and attribute value, in bytes.
inline constexpr size_t kPendingLimit = 2047;
// Element stack entries, the root counted.
inline constexpr int kStackLimit = 256;
// Style fonts during the import: the proportional and the monospaced font.
inline constexpr int16_t kProportionalFont = -1, kMonospacedFont = -2;

struct StackEntry {
    int32_t start = 0;
    int32_t end = -1;
    int16_t element = -1;
    int32_t itemNumber = 0; // 32 bits: a document may hold more than 32767 items
    int16_t listElement = -1;
    int16_t listType = 0;
    int16_t listCounter = 1;
    bool paragraphChange = false, spaceBeforeRequest = false, styleChange = false;
    std::array<uint8_t, records::kStyleSize> style{};
    std::array<uint8_t, records::kParagraphSize> paragraph{};
};

class HtmlImport {
  public:
    explicit HtmlImport(ImportTarget& target);
    // Imports the document (buffers already created by the caller).
    void run(std::span<const uint8_t> document);

    ImportTarget& target;

    // The element stack.
    std::vector<StackEntry> stack;
    StackEntry& top() { return stack.back(); }
    int32_t topPosition() const { return int32_t(stack.size()) - 1; }
    void push(int16_t element);
    void pop();
    // Pops the top entry when it is element.
    void popIf(int16_t element);
    // The position of the nearest entry of element, from the top; -1 when none.
    int32_t find(int16_t element) const;
    // Pops every entry above position, reporting those not yet ended.
    void popAbove(int32_t position);
    void mergeFlags(const StackEntry& entry);

    // Text.
    int32_t textLength() const { return textLength_; }
    void appendText(uint8_t byte);
    void flush();
    // Text the importer makes in the target script (entities, markers).
    void appendMade(const std::string& bytes);
    // Text, paragraph and style records made so far are dropped (HEAD, TITLE).
    void discardAll();
    // A picture run for the item at position and its placeholder byte.
    void appendPicture(int32_t position, int32_t width, int32_t height);

    // The UTF-8 of document bytes (attribute values) by the document's encoding.
    std::string documentUtf8(std::string_view bytes);
    // A code point in the target script.
    std::string made(char32_t character);
    // The non-breaking space preformatted white space becomes, in the target script.
    const std::string& nonBreakingSpace();

    int16_t spaceMode = 1;
    bool paragraphPending = true, spaceBeforePending = false, stylePending = true;
    int32_t documentEncoding = 2;
    int16_t targetScript = 0;
    const EncodingOption* declared = nullptr;
    int16_t baseFontSize = 3;
    int16_t pictureAlignment = 0;
    uint32_t linkColour = 0x0000FF;
    bool wroteHeader = false;
    // A META charset: document text decodes by it and converts into its character set's
    // script (UTF-8 keeps the field's).
    void declare(const EncodingOption* option);

  private:
    void feed(uint8_t byte);
    void writeOut();
    void storeName(uint8_t byte);
    void storeValue(uint8_t byte);
    void closeAttribute();
    void finishTag();
    void startElement();
    void endTag();
    void resolveEntity(bool numeric);
    void terminate();

    int state_ = 0;
    bool tagOpen_ = false;
    bool crSeen_ = false;
    std::string pending_;
    bool pendingMade_ = false;
    std::string value_;
    std::unique_ptr<TextDecoder> decoder_;
    int32_t textLength_ = 0;
    BlockWriter blocks_;
    std::string nonBreakingSpace_;
    int16_t nonBreakingSpaceScript_ = -1;
};

// The element handlers (html_elements.cpp), called with the element's index.
int32_t beginElement(HtmlImport& import, int16_t element);
void changeElement(HtmlImport& import, int16_t element, int mode, const std::string& name,
                   std::string& value);
int32_t doElement(HtmlImport& import, int16_t element);
int32_t endElement(HtmlImport& import, int16_t element);
void finishElement(HtmlImport& import, StackEntry& entry);
// The list marker for the top entry's list type and counter.
void appendListMarker(HtmlImport& import);

// Diagnostics of the import (the kernel's debug print, which prints nothing).
void report(const char* format, std::string_view name = {});

} // namespace scribl::importers::html
