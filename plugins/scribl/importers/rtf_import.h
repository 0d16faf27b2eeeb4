// The RTF importer's state for one import: the group states the braces save, the colour
// and font tables, the link being read and the picture being filled. Each PARSE makes its
// own, with tables that start empty.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "field/records.h"
#include "importers/block_writer.h"
#include "importers/import_target.h"

namespace scribl::importers::rtf {

// Destinations: where the text between control words goes.
enum Destination : int16_t {
    Skipped,
    TextDestination,
    LinkTarget,
    PictureData,
    ColourTable,
    FontTable,
    Fallback
};

inline constexpr size_t kGroupLimit = 256;
inline constexpr size_t kColourLimit = 256;
inline constexpr size_t kFontLimit = 1024;
inline constexpr size_t kHotTextLimit = 1023;
inline constexpr size_t kFontNameLimit = 255;

struct GroupState {
    int16_t destination = TextDestination;
    bool struck = false;
    bool macEncoded = false;
    int32_t fallbackCount = 1;
    std::array<uint8_t, records::kStyleSize> style{};
    std::array<uint8_t, records::kParagraphSize> paragraph{};
};

struct FontEntry {
    int32_t number = 0;
    int16_t family = 0;
    int32_t characterSet = 0;
    std::string name;
};

struct DefaultTab {
    uint8_t kind = 0x10, leader = 0x20;
    int16_t interval = 36;
};

class RtfImport {
  public:
    explicit RtfImport(ImportTarget& target);
    void run(std::span<uint8_t> document);

    ImportTarget& target;
    GroupState group;
    bool doubleByte = false, macDocument = false;
    int32_t defaultFont = 0;
    DefaultTab defaultTab;
    bool paragraphPending = true, stylePending = true;
    int32_t hotStart = -1;
    HotTextStyle hot;
    std::array<std::array<uint8_t, 3>, kColourLimit> colours{};
    size_t colourCount = 0;
    std::vector<FontEntry> fonts; // kFontLimit entries; fontCount of them named
    size_t fontCount = 0;
    int32_t pictureWidth = 0, pictureHeight = 0;
    int32_t pictureItem = 0;   // the picture whose run is still to be written
    int32_t pictureTarget = 0; // the picture the data goes to

    // Emits one character into the current destination.
    void emit(uint8_t byte);
    // Emits a character made by \u: Mac bytes, not converted again.
    void emitUnicode(int32_t code);
    void setFallback();
    void startPicture();
    int32_t textLength() const { return textLength_; }
    // The style record changed: a new style run is due.
    void styleChanged() { stylePending = true; }
    FontEntry* fontBeingDefined() { return fontCount < kFontLimit ? &fonts[fontCount] : nullptr; }

  private:
    void scan(std::span<uint8_t> document, size_t end);
    void pushGroup();
    void popGroup();
    void controlWord(std::span<uint8_t> document, size_t& at, size_t end);
    // A run of document bytes (or one byte) in the current destination; convert: whether
    // Windows Latin-1 bytes become Mac Roman in text.
    void processRun(uint8_t* bytes, size_t count, bool convert = true);
    void processText(uint8_t* bytes, size_t count, bool convert);
    void pictureData(const uint8_t* bytes, size_t count);
    void appendHotText(const uint8_t* bytes, size_t count, bool convert);
    void closeLink();
    void finishFontName();
    void flushLoneSurrogate();
    void resolveFonts();
    int32_t lookupFont(int32_t number);

    BlockWriter blocks_;
    int32_t textLength_ = 0;
    std::string hotText_;
    std::string fontName_;
    std::vector<GroupState> groups_;
    int32_t fallbackSkip_ = 0;
    int pictureCarry_ = -1; // an odd digit waiting for its partner
    int32_t highSurrogate_ = 0;
};

// The control word handlers (rtf_control_words.cpp). False when the word is unknown.
bool dispatchControlWord(RtfImport& import, std::string_view word, bool hasParameter, int32_t parameter);
// The number of control words and whether the table is sorted (tests).
size_t controlWordCount();
bool controlWordsSorted();

} // namespace scribl::importers::rtf
