// The RTF importer: the scanner, groups, destinations, links, pictures and fonts.
#include "importers/rtf_importer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "fonts/character_sets.h"
#include "fonts/font_registry.h"
#include "importers/bounded_numbers.h"
#include "importers/rtf_import.h"
#include "importers/utf8_text.h"

namespace scribl::importers {

namespace rtf {

namespace {

// Turns the bytes of an RTF document into text, block, style, link and picture data in the target.
// The scanner cuts the document at braces, line ends and backslashes. The pieces between them go
// to processRun, which sends them where the current group's destination says, while control words
// act on the same state through dispatchControlWord. Pending flags hold block and style records
// back until text arrives, so textLength_ at that moment is their offset. Style records carry the
// document's font numbers until scanning ends; resolveFonts then rewrites them, because it needs
// the finished font table.
constexpr uint8_t kCR = 0x0D, kLF = 0x0A;

// A hexadecimal digit as the reader takes it: '0'-'9', 'a'-'f', any other byte its code - 55.
int hexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Capital digits land here: 'A' is 65 and gives 10. Bytes that are no digit are not rejected;
    // a space, 32, gives -23.
    return c - 55;
}

} // namespace

// Sets up the state that the document's first '{' saves, so text without any formatting words
// still has complete style and paragraph records.
RtfImport::RtfImport(ImportTarget& importTarget) : target(importTarget), blocks_(importTarget) {
    records::put16(group.style.data(), records::kSize, 12);
    group.paragraph[records::kAlignment] = 0x10;
    group.paragraph[records::kDefaultTab] = defaultTab.kind;
    group.paragraph[records::kDefaultTab + 1] = defaultTab.leader;
    records::put16(group.paragraph.data(), records::kDefaultTab + 2, defaultTab.interval);
    // Sized once to the limit, so the pointers that fontBeingDefined hands out stay valid while
    // fontCount grows.
    fonts.resize(kFontLimit);
    groups_.reserve(kGroupLimit);
}

// Bytes after the last '}' are ignored. That brace is cut off here, and scan closes its group
// itself once the other bytes are done.
void RtfImport::run(std::span<uint8_t> document) {
    size_t end = document.size();
    while (end > 0 && document[end - 1] != '}')
        --end;
    if (end <= 1) target.fail(kMalformedDocument); // no '}', or only the first byte is one
    --end;                                         // the last '}' ends the document

    hot = target.hotTextStyle();
    scan(document, end);

    target.setCharacterSet(doubleByte ? 1 : 0);
    const uint8_t nul = 0;
    // This NUL bypasses processText, so textLength_ does not count it and blocks_ has to be told
    // of it separately.
    target.appendText(std::span(&nul, 1));
    blocks_.countClosingNul();
    resolveFonts();
}

// --- The scanner.

void RtfImport::scan(std::span<uint8_t> document, size_t end) {
    uint8_t* bytes = document.data();
    // The bytes from run up to at are scanned but not yet handed on. Each branch that meets a
    // special byte hands them on first, while the destination they belong to is still in force.
    size_t run = 0;
    size_t at = 0;
    auto processPending = [&] {
        if (at > run) processRun(bytes + run, at - run);
    };
    while (at < end) {
        uint8_t byte = bytes[at];
        if (byte == '{' || byte == '}') {
            processPending();
            if (byte == '{')
                pushGroup();
            else
                popGroup();
            run = ++at;
        } else if (byte == kCR || byte == kLF) {
            // A bare line end is layout of the file, not text. It only splits the run, which is
            // why hex data may continue on the next line.
            processPending();
            run = ++at;
        } else if (byte == ';' && (group.destination == ColourTable || group.destination == FontTable)) {
            processPending();
            if (group.destination == ColourTable) {
                // The 256th colour is still accepted; a 257th ';' fails before the count can pass
                // the end of the table.
                if (colourCount >= kColourLimit) target.fail(kMalformedDocument);
                ++colourCount;
            } else {
                finishFontName();
            }
            run = ++at;
        } else if (byte == '\\') {
            processPending();
            controlWord(document, at, end);
            run = at;
        } else {
            ++at;
        }
    }
    processPending();
    popGroup(); // the last '}'
    // Going through emit makes even a document without text write its pending block and style run,
    // and closes a link that is still open.
    emit(0);
    blocks_.appendBlock(textLength_, group.paragraph);
}

// Handles what follows the backslash at position at, and leaves at on the first byte it did not
// use. scan starts its next run there, so every path has to move at forward.
void RtfImport::controlWord(std::span<uint8_t> document, size_t& at, size_t end) {
    uint8_t* bytes = document.data();
    size_t next = at + 1;
    if (next >= end) { // a backslash just before the end: nothing follows it
        at = end;
        return;
    }
    uint8_t c = bytes[next];
    if (c == kCR || c == kLF) {
        emit(kCR);
        // Set after emit, because writing the CR clears both flags. The next paragraph then gets
        // its own block and style run.
        paragraphPending = stylePending = true;
        at = next + 1;
        return;
    }
    if (c == '\'') {
        // The quote and two digits must all lie before end. In \'e9 the digits give 14 * 16 + 9 =
        // 233.
        if (end - next < 3) target.fail(kMalformedDocument);
        uint8_t value = uint8_t(hexDigit(bytes[next + 1]) * 16 + hexDigit(bytes[next + 2]));
        at = next + 3;
        bool makesText = group.destination == TextDestination || group.destination == LinkTarget;
        if (value == 0 && makesText) return; // no NUL inside the text
        processRun(&value, 1);
        return;
    }
    if (c == '*' || c == '-' || c == '_' || c == '|' || c == '~') {
        at = next + 1;
        if (group.destination != Skipped)
            dispatchControlWord(*this, std::string_view(reinterpret_cast<char*>(&c), 1), false, 0);
        return;
    }
    // An escaped brace or backslash is handed on here as plain text, so scan does not take it for
    // a group or a control word.
    if (c == ':' || c == '\\' || c == '{' || c == '}') {
        at = next; // the character starts the next run
        ++at;
        processRun(bytes + next, 1);
        return;
    }
    size_t wordStart = next;
    size_t p = next;
    // A word is letters, an optional minus, digits and one space that belongs to the word:
    // "\li-360 x" gives "li", -360 and leaves "x" as text. With no letters the word is empty and
    // nothing is dispatched.
    while (p < end && isAsciiLetter(bytes[p]))
        ++p;
    std::string_view word(reinterpret_cast<char*>(bytes + wordStart), p - wordStart);
    bool negative = false;
    if (p < end && bytes[p] == '-') {
        negative = true;
        ++p;
    }
    bool hasParameter = false;
    int32_t parameter = 0;
    while (p < end && isAsciiDigit(bytes[p])) {
        hasParameter = true;
        parameter = appendDigit(parameter, bytes[p] - '0');
        ++p;
    }
    if (negative) parameter = -parameter;
    if (p < end && bytes[p] == ' ') ++p;
    at = p;
    // In a skipped group the word is still read to its end, so its letters and digits are passed
    // over, but it has no effect.
    if (group.destination != Skipped && !word.empty())
        dispatchControlWord(*this, word, hasParameter, parameter);
}

// Saves a copy and goes on with the same state, so an inner group inherits everything. A name
// begun before the brace is finished first; the 257th open group fails.
void RtfImport::pushGroup() {
    if (group.destination == FontTable) finishFontName();
    if (groups_.size() >= kGroupLimit) target.fail(kMalformedDocument);
    groups_.push_back(group);
}

// Restores the state saved at the matching '{'. The checks before the assignment need the inner
// state, and back() relies on fail not returning when there are more '}' than '{'.
void RtfImport::popGroup() {
    if (groups_.empty()) target.fail(kMalformedDocument);
    if (group.destination == FontTable) finishFontName();
    // Compared by content, so a group that left the style alone does not cause a second, identical
    // style run.
    if (group.style != groups_.back().style) stylePending = true;
    if (group.destination == PictureData && groups_.back().destination != PictureData) pictureCarry_ = -1;
    group = groups_.back();
    groups_.pop_back();
}

// --- Text by destination.

void RtfImport::processRun(uint8_t* bytes, size_t count, bool convert) {
    switch (group.destination) {
    case LinkTarget:
        flushLoneSurrogate();
        appendHotText(bytes, count, convert);
        return;
    case FontTable:
        fontName_.append(reinterpret_cast<char*>(bytes),
                         std::min(count, kFontNameLimit - std::min(kFontNameLimit, fontName_.size())));
        return;
    case PictureData:
        pictureData(bytes, count);
        return;
    case Fallback: {
        // Skips the bytes that stand in for a character already written. With one to skip, "?abc"
        // drops '?' and passes "abc" on as text; a run that is too short leaves the rest of the
        // count for the next one.
        size_t skipped = 0;
        while (skipped < count && fallbackSkip_ > 0) {
            ++skipped;
            --fallbackSkip_;
        }
        if (fallbackSkip_ > 0) return;
        group.destination = TextDestination;
        if (skipped < count) processText(bytes + skipped, count - skipped, convert);
        return;
    }
    case TextDestination:
        processText(bytes, count, convert);
        return;
    default:
        return;
    }
}

// The order matters. A waiting surrogate is written first, since it precedes these bytes; the
// block, the style run and the link's end then take textLength_ before it grows, so they point at
// the first new byte.
void RtfImport::processText(uint8_t* bytes, size_t count, bool convert) {
    flushLoneSurrogate();
    if (paragraphPending) blocks_.appendBlock(textLength_, group.paragraph);
    if (stylePending) blocks_.appendStyleRun(textLength_, group.style);
    closeLink();
    if (convert && !doubleByte && !group.macEncoded) scribl::textWinToMac(bytes, count);
    target.appendText(std::span(bytes, count));
    paragraphPending = stylePending = false;
    textLength_ = saturatingAdd(textLength_, int32_t(std::min<size_t>(count, INT32_MAX)));
}

void RtfImport::appendHotText(const uint8_t* bytes, size_t count, bool convert) {
    // Text beyond 1023 bytes is dropped. Just the bytes added now are converted, as the earlier
    // ones already were.
    size_t room = kHotTextLimit - std::min(kHotTextLimit, hotText_.size());
    size_t taken = std::min(count, room);
    size_t from = hotText_.size();
    hotText_.append(reinterpret_cast<const char*>(bytes), taken);
    if (convert && !doubleByte && !group.macEncoded)
        scribl::textWinToMac(reinterpret_cast<uint8_t*>(hotText_.data()) + from, taken);
}

// An open link ends at the first text that is not struck. Without a collected target the item is
// added with no text; hotStart of -1 means no link is open.
void RtfImport::closeLink() {
    if (group.struck || hotStart < 0) return;
    std::optional<std::string> text;
    if (!hotText_.empty()) text = target.decode(doubleByte ? 1 : 0, hotText_);
    target.addHotItem(hotStart, textLength_, text);
    hotStart = -1;
    hotText_.clear();
}

void RtfImport::pictureData(const uint8_t* bytes, size_t count) {
    if (pictureTarget <= 0) return;
    std::vector<uint8_t> decoded;
    decoded.reserve(count / 2 + 1);
    for (size_t at = 0; at < count; ++at) {
        int digit = hexDigit(bytes[at]);
        if (pictureCarry_ < 0) {
            // Masked to stay 0 or more, as -1 means that no digit is waiting. The carry lives in
            // the object, so a pair split between two runs still joins: '4' then 'a' gives 74.
            pictureCarry_ = digit & 0xFF;
        } else {
            decoded.push_back(uint8_t(pictureCarry_ * 16 + digit));
            pictureCarry_ = -1;
        }
    }
    if (!decoded.empty()) {
        int32_t old = target.pictureDataSize(pictureTarget);
        // Grows the data first, then writes at its old end. If the sum reaches its limit, just the
        // bytes that fit are written.
        int32_t size = saturatingAdd(old, int32_t(decoded.size()));
        target.setPictureDataSize(pictureTarget, size);
        target.writePictureData(pictureTarget, old, std::span(decoded.data(), size_t(size - old)));
    }
    // The run waits for the first data because startPicture sets the size to zero and it is read
    // here. Clearing pictureItem keeps later data from writing a second run, while pictureTarget
    // goes on receiving bytes.
    if (pictureItem != 0) {
        if (paragraphPending) blocks_.appendBlock(textLength_, group.paragraph);
        blocks_.appendPictureRun(textLength_, pictureItem, pictureWidth, pictureHeight, 0);
        pictureItem = 0;
        pictureWidth = pictureHeight = 0;
        const uint8_t placeholder = group.macEncoded ? 0xCA : 0xA0;
        target.appendText(std::span(&placeholder, 1));
        // The picture has a run of its own, so text after it needs a new style run to return to
        // the group's style.
        stylePending = true;
        paragraphPending = false;
        textLength_ = saturatingAdd(textLength_, 1);
    }
}

// --- Characters.

void RtfImport::emit(uint8_t byte) {
    switch (group.destination) {
    case LinkTarget:
    case TextDestination:
        processRun(&byte, 1);
        return;
    case Fallback:
        // One emitted character counts as one skipped byte. With nothing left to skip, it ends the
        // fallback and is written as text.
        if (fallbackSkip_ <= 0) {
            group.destination = TextDestination;
            processRun(&byte, 1);
            return;
        }
        if (--fallbackSkip_ == 0) group.destination = TextDestination;
        return;
    default:
        return;
    }
}

void RtfImport::flushLoneSurrogate() {
    if (highSurrogate_ == 0) return;
    // Cleared before processRun, which calls back into this function and would otherwise recurse
    // without end.
    highSurrogate_ = 0;
    uint8_t unknown = '?';
    processRun(&unknown, 1, false);
}

void RtfImport::emitUnicode(int32_t code) {
    char32_t character = char32_t(code);
    if (code >= 0xDC00 && code <= 0xDFFF) {
        if (highSurrogate_ != 0) {
            // Joins the halves: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            character = 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (char32_t(code) - 0xDC00);
            highSurrogate_ = 0;
        } else {
            character = '?'; // a lone low surrogate
        }
    } else if (code >= 0xD800 && code <= 0xDBFF) {
        flushLoneSurrogate();
        // Fallback bytes skipped between the two halves do not flush this, so a pair with a
        // substitute after each half still joins.
        highSurrogate_ = code; // waits for its low half
        return;
    } else {
        flushLoneSurrogate();
    }
    if (character == 0) return; // no NUL inside the text
    std::string bytes = character == '?' ? "?" : target.encode(doubleByte ? 1 : 0, utf8Of(character));
    if (bytes.size() > 8) bytes.resize(8);
    // A new character ends the fallback of the previous one, even if bytes were left to skip.
    if (group.destination == Fallback) group.destination = TextDestination;
    processRun(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), false);
}

// The count comes from the group, so braces scope it. With a count of 0 the next run goes straight
// to text.
void RtfImport::setFallback() {
    fallbackSkip_ = group.fallbackCount;
    if (group.destination == TextDestination || group.destination == LinkTarget ||
        group.destination == Fallback)
        group.destination = Fallback;
}

void RtfImport::startPicture() {
    group.destination = PictureData;
    pictureCarry_ = -1;
    int32_t position = target.addPictureItem();
    pictureItem = pictureTarget = position;
    pictureWidth = pictureHeight = 0;
    // Data starts at size 512, and pictureData appends after the size it finds.
    target.setPictureDataSize(position, 512);
}

// --- Fonts.

void RtfImport::finishFontName() {
    // An empty name is no entry, so the calls at ';', '{' and '}' can follow each other without
    // counting a font twice.
    if (fontName_.empty()) return;
    if (fontCount >= kFontLimit) target.fail(kMalformedDocument);
    fonts[fontCount].name = std::move(fontName_);
    fontName_.clear();
    ++fontCount;
}

// A number missing from the table takes the first entry, and of duplicates the first wins. A
// negative result means no font was found.
int32_t RtfImport::lookupFont(int32_t number) {
    if (fontCount == 0) return -1;
    const FontEntry* entry = &fonts[0];
    for (size_t at = 0; at < fontCount; ++at)
        if (fonts[at].number == number) {
            entry = &fonts[at];
            break;
        }
    int32_t index =
        scribl::textLookupFont(entry->name.c_str(), macDocument ? kLookupMacFirst : kLookupWindowsFirst);
    return index;
}

void RtfImport::resolveFonts() {
    int32_t fallback = lookupFont(defaultFont);
    if (fallback < 0) fallback = 0;
    // Remembers each number's result, so a font used by many styles is looked up once. Fonts not
    // found take the default font's index, or 0 if that is missing too.
    std::map<int32_t, int32_t> resolved;
    target.editStyles([&](std::span<uint8_t> bytes) {
        for (size_t at = 0; at + records::kStyleSize <= bytes.size(); at += records::kStyleSize) {
            uint8_t* style = bytes.data() + at;
            int32_t number = int16_t(ReadBigEndian16(style + records::kFont));
            auto found = resolved.find(number);
            if (found == resolved.end()) {
                int32_t index = lookupFont(number);
                found = resolved.emplace(number, index < 0 ? fallback : index).first;
            }
            records::put16(style, records::kFont, found->second);
        }
    });
}

} // namespace rtf

void importRtf(ImportTarget& target, std::span<uint8_t> document) {
    rtf::RtfImport import(target);
    import.run(document);
}

} // namespace scribl::importers
