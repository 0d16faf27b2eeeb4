// The HTML importer: the byte-fed tokenizer, the element stack and the pending text.
#include <algorithm>

#include "fonts/character_sets.h"
#include "fonts/font_registry.h"
#include "importers/bounded_numbers.h"
#include "importers/html_import.h"
#include "importers/html_importer.h"
#include "importers/utf8_text.h"

namespace scribl::importers {

namespace html {

namespace {

// Turns a document's bytes, one at a time, into the text, block records, style runs and hot items
// of an import target. run() drives feed(), whose states collect a tag's name and attributes; the
// name pushes an entry on the element stack, attributes change that entry, and the tag's end runs
// the element's action. Text gathers in pending_ and leaves through writeOut(), which first writes
// the block and style records that elements have asked for. Tag names gather in pending_ too, so
// text must be flushed before a tag begins. terminate() comes last and replaces symbolic fonts and
// sizes with real ones.
enum State {
    Text,
    Space,
    Ampersand,
    NumericEntity,
    NamedEntity,
    TagOpen,
    TagName,
    InTag,
    AttributeName,
    AfterAttributeName,
    BeforeValue,
    DoubleQuotedValue,
    SingleQuotedValue,
    UnquotedValue,
    EndTagName,
    MarkupDeclaration,
    CommentStart,
    Comment,
    CommentDash,
    CommentEnd,
    SkipToClose
};

constexpr uint8_t kCR = 0x0D, kLF = 0x0A, kTab = 0x09;

// The monospaced Osaka face's name in Mac Japanese.
constexpr char kOsakaMonospaced[] = "Osaka\x81\x7C\x93\x99\x95\x9D";

// The cast matters where char is signed: a byte such as 0x81 would otherwise compare as negative
// and pass for ASCII.
bool isAscii(const std::string& bytes) {
    for (char c : bytes)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

// A negative index from the registry becomes a kNoMemory failure on the target, so the style
// records do not receive it as a font number.
int32_t lookupFont(ImportTarget& target, const char* name, int32_t kind) {
    int32_t index = scribl::textLookupFont(name, kind);
    if (index < 0) target.fail(kNoMemory);
    return index;
}

} // namespace

void report(const char* format, std::string_view name) {
    // The kernel's debug print prints nothing; the diagnostics are kept as the points
    // where the import notes a fault in the document.
    (void)format;
    (void)name;
}

// The root entry supplies the defaults that pushed elements copy. Its font is a symbol and its
// size an HTML step from 0 to 7, not points; terminate() translates both, so size 3 ends as 12 in
// kSizes or 16 in kJapaneseSizes.
HtmlImport::HtmlImport(ImportTarget& importTarget) : target(importTarget), blocks_(importTarget) {
    stack.reserve(kStackLimit);
    StackEntry root;
    records::put16(root.style.data(), records::kFont, kProportionalFont);
    records::put16(root.style.data(), records::kSize, 3);
    root.paragraph[records::kAlignment] = 0x10;
    stack.push_back(root);
    pending_.reserve(kPendingLimit);
    value_.reserve(kPendingLimit);
}

// The script has to be known before the first byte, because made characters are encoded into it
// while the text is being read. A charset declaration met on the way can replace it through
// declare().
void HtmlImport::run(std::span<const uint8_t> document) {
    targetScript = scribl::textScript(target.characterSet());
    for (uint8_t byte : document)
        feed(byte);
    terminate();
}

// --- The element stack.

void HtmlImport::push(int16_t element) {
    // The root counts towards the limit, and the capacity reserved in the constructor covers it,
    // so this push_back does not reallocate the stack.
    if (stack.size() >= size_t(kStackLimit)) target.fail(kElementStackFailure);
    // The copy is how style and paragraph settings are inherited. What belongs to one element is
    // then reset: an end of -1 means still open, and cleared flags keep the parent's requests from
    // being raised a second time by the child.
    StackEntry entry = top();
    entry.start = textLength_;
    entry.end = -1;
    entry.element = element;
    entry.itemNumber = 0;
    entry.paragraphChange = entry.spaceBeforeRequest = entry.styleChange = false;
    stack.push_back(entry);
}

void HtmlImport::pop() {
    // Entry 0 is the root, which has to stay because top() supplies the style for text outside
    // every element.
    if (stack.size() < 2) target.fail(kElementStackFailure);
    // An end already recorded by an out-of-order end tag is kept; otherwise the element ends at
    // the text written so far.
    if (top().end == -1) top().end = textLength_;
    finishElement(*this, top());
    // The flags are merged after finishElement, so a request it makes in the entry is not lost
    // when the entry goes. The next text then takes its records from the parent, which has become
    // top().
    mergeFlags(top());
    stack.pop_back();
}

// An element of this kind further down the stack is left alone; the caller wants find() and
// popAbove() for that.
void HtmlImport::popIf(int16_t element) {
    if (stack.size() >= 2 && top().element == element) pop();
}

// Searches from the innermost entry outwards, so of two nested elements of the same kind the inner
// one is found.
int32_t HtmlImport::find(int16_t element) const {
    for (int32_t position = topPosition(); position >= 0; --position)
        if (stack[size_t(position)].element == element) return position;
    return -1;
}

// Leaves the entry at the given position on top and still open. A result of -1 from find() must
// not be passed on, since it would ask for the root as well and pop() fails on that.
void HtmlImport::popAbove(int32_t position) {
    while (topPosition() > position) {
        // An entry whose end is set has had its end tag and was merely waiting for those above it,
        // so it is not reported.
        if (top().end == -1) report("# missing tag: </%s>!\n", kElementNames[size_t(top().element)]);
        pop();
    }
}

// Requests accumulate until writeOut() meets them. A paragraph change also asks for a style run,
// so a new block starts with its style stated.
void HtmlImport::mergeFlags(const StackEntry& entry) {
    paragraphPending |= entry.paragraphChange;
    spaceBeforePending |= entry.spaceBeforeRequest;
    stylePending |= entry.paragraphChange || entry.styleChange;
}

// --- Pending text.

void HtmlImport::appendText(uint8_t byte) {
    // Made bytes are in the target script while document bytes still need decoding, so the two
    // cannot share a buffer that is converted as a whole.
    if (pendingMade_ || pending_.size() >= kPendingLimit) writeOut();
    pending_ += char(byte);
    // spaceMode 1 drops white space, 0 reduces a run of it to one space, and a negative value
    // preserves it. The first byte of text ends the dropping; the preserving mode is left as it
    // is.
    if (spaceMode > 0) spaceMode = 0;
}

void HtmlImport::flush() {
    writeOut();
}

void HtmlImport::appendMade(const std::string& bytes) {
    if (bytes.empty()) return;
    // Made bytes are in the target script already: they never pass the decoder, so they
    // travel alone unless they are ASCII, which every declared encoding shares.
    bool alone = decoder_ != nullptr && !isAscii(bytes);
    // Non-ASCII made bytes may join made bytes but not undecoded ones, while ASCII can join either
    // kind. With a decoder set, a made e-acute after pending "caf" therefore writes "caf" out
    // first and starts a buffer of its own.
    if ((alone && !pendingMade_) || pending_.size() + bytes.size() > kPendingLimit) writeOut();
    pending_ += bytes;
    if (alone) pendingMade_ = true;
    if (spaceMode > 0) spaceMode = 0;
}

void HtmlImport::writeOut() {
    // With no text the requests stay pending, so several tags in a row produce one block and one
    // style run, taken from the entry on top when text finally arrives.
    if (pending_.empty()) return;
    // Block and style records carry the offset where the coming text starts, so both must be
    // written before textLength_ advances.
    if (paragraphPending) {
        // Space before a paragraph needs an earlier block: the first one in the field gets 0 even
        // when an element asked for space.
        records::putU8(top().paragraph.data(), records::kSpaceBefore,
                       spaceBeforePending && wroteHeader ? 12 : 0);
        blocks_.appendBlock(textLength_, top().paragraph);
        wroteHeader = true;
        paragraphPending = spaceBeforePending = false;
    }
    if (stylePending) {
        blocks_.appendStyleRun(textLength_, top().style);
        stylePending = false;
    }
    std::string converted;
    const std::string* bytes = &pending_;
    // Without a declared encoding the document's bytes pass through unchanged, as if already in
    // the target script.
    if (decoder_ != nullptr && !pendingMade_) {
        std::string utf8;
        decoder_->decode(pending_, utf8);
        converted = target.encode(targetScript, utf8);
        bytes = &converted;
    }
    if (!bytes->empty()) {
        target.appendText(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
        // The length counts bytes as stored in the target, not as read. Two UTF-8 bytes that
        // become one byte of the target script advance it by one.
        textLength_ = saturatingAdd(textLength_, int32_t(bytes->size()));
    }
    pending_.clear();
    pendingMade_ = false;
}

// Starts the output again from offset 0, but keeps the element stack, the decoder and the target
// script. Raising both pending flags makes the next text write its block and style afresh, since
// the records that held them are cleared, and spaceMode 1 drops the white space before it.
void HtmlImport::discardAll() {
    pending_.clear();
    pendingMade_ = false;
    target.clearTextAndRecords();
    textLength_ = 0;
    blocks_.restart();
    wroteHeader = false;
    paragraphPending = stylePending = true;
    spaceMode = 1;
}

// The picture is stored as a run over one placeholder byte. That byte goes straight to the target,
// bypassing pending_, so earlier text must be written already; feed() has done this at the tag's
// '<'.
void HtmlImport::appendPicture(int32_t position, int32_t width, int32_t height) {
    if (paragraphPending) {
        blocks_.appendBlock(textLength_, top().paragraph);
        wroteHeader = true;
    }
    blocks_.appendPictureRun(top().start, position, width, height, pictureAlignment);
    const uint8_t placeholder = 0xA0;
    target.appendText(std::span(&placeholder, 1));
    textLength_ = saturatingAdd(textLength_, 1);
    // The picture has a run of its own, so text after it needs a new style run even if no element
    // has changed the style.
    stylePending = true;
    paragraphPending = false;
}

std::string HtmlImport::made(char32_t character) {
    return target.encode(targetScript, utf8Of(character));
}

const std::string& HtmlImport::nonBreakingSpace() {
    // The bytes depend on the script, which declare() can change midway, so the cached value is
    // remade when the scripts differ.
    if (nonBreakingSpaceScript_ != targetScript) {
        nonBreakingSpace_ = made(0xA0);
        if (nonBreakingSpace_ == "?") nonBreakingSpace_ = " "; // the script has none
        nonBreakingSpaceScript_ = targetScript;
    }
    return nonBreakingSpace_;
}

std::string HtmlImport::documentUtf8(std::string_view bytes) {
    if (declared != nullptr) {
        // A separate decoder is used so that converting a value does not disturb the state
        // decoder_ keeps between pieces of the running text.
        TextDecoder decoder(declared->decoder);
        std::string utf8;
        decoder.decode(bytes, utf8);
        decoder.finish(utf8);
        return utf8;
    }
    return target.decode(targetScript, bytes);
}

void HtmlImport::declare(const EncodingOption* option) {
    auto decoder = std::make_unique<TextDecoder>(option->decoder);
    // The test comes before any change of state, so a refused charset leaves the previous decoder
    // and script in force.
    if (decoder->invalid()) return; // a charset this system cannot decode: left unconverted
    // Text collected so far belongs to the previous encoding and has to be converted before the
    // decoder is replaced.
    writeOut();
    declared = option;
    documentEncoding = option->encoding;
    // A negative set, as in the utf-8 row, names no script of its own, so the target's script
    // stays.
    if (option->characterSet >= 0) targetScript = scribl::textScript(option->characterSet);
    decoder_ = std::move(decoder);
}

// --- The tokenizer.

void HtmlImport::storeName(uint8_t byte) {
    // On overflow the collected part and the current byte are dropped and collecting goes on, so
    // the buffer never exceeds its limit.
    if (pending_.size() >= kPendingLimit) {
        report("# name buffer overflow\n");
        pending_.clear();
        return;
    }
    // Names are put in upper case to match the element table, so <b> and <B> are the same element.
    pending_ += char(asciiUpper(byte));
}

void HtmlImport::storeValue(uint8_t byte) {
    if (value_.size() >= kPendingLimit) {
        report("# value buffer overflow\n");
        value_.clear();
        return;
    }
    value_ += char(byte);
}

void HtmlImport::closeAttribute() {
    // pending_ holds the name and value_ the value; an attribute without a value arrives with an
    // empty one. Both are cleared after the move because a moved-from string has unspecified
    // content.
    std::string name = std::move(pending_);
    std::string value = std::move(value_);
    pending_.clear();
    value_.clear();
    // When the tag was unknown or refused nothing was pushed, and its attributes would otherwise
    // change the surrounding element.
    if (tagOpen_) changeElement(*this, top().element, 0, name, value);
}

void HtmlImport::finishTag() {
    if (!tagOpen_) return;
    tagOpen_ = false;
    // The action runs here because it needs the attributes already applied. A negative answer
    // closes the element at once, and a positive one asks for a list marker.
    int32_t answer = doElement(*this, top().element);
    // The flags also stay set in the entry, so pop() raises them again and the text after the
    // element gets its own block or style.
    mergeFlags(top());
    if (answer < 0)
        pop();
    else if (answer > 0)
        appendListMarker(*this);
}

void HtmlImport::startElement() {
    std::string name = std::move(pending_);
    pending_.clear();
    int32_t element = findElement(name);
    if (element < 0) {
        report("# unknown tag: <%s>!\n", name);
        return;
    }
    // Asked before the push, while top() is still the surrounding element. A refusal leaves
    // tagOpen_ false, so the rest of the tag has no effect.
    if (beginElement(*this, int16_t(element)) < 0) {
        report("# unexpected tag: <%s>!\n", name);
        return;
    }
    push(int16_t(element));
    tagOpen_ = true;
    std::string none;
    // The -1 marks the opening call, made with the tag's own name; attributes come later with 0.
    changeElement(*this, int16_t(element), -1, name, none);
}

void HtmlImport::endTag() {
    std::string name = std::move(pending_);
    pending_.clear();
    int32_t element = findElement(name);
    if (element < 0) {
        report("# unknown tag: </%s>!\n", name);
        return;
    }
    int32_t position = endElement(*this, int16_t(element));
    // The position is checked before it serves as an index into the stack.
    if (position < 0 || position > topPosition()) {
        report("# unexpected tag: </%s>!\n", name);
        return;
    }
    if (position == topPosition()) {
        pop();
        while (stack.size() >= 2 && top().end != -1)
            pop();
    } else {
        stack[size_t(position)].end = textLength_;
        report("# unbalanced tag: </%s>!\n", name);
    }
}

void HtmlImport::resolveEntity(bool numeric) {
    // An entity name longer than the pending buffer was written out as text: it stays so.
    if (pending_.empty() || pending_[0] != '&') return;
    if (numeric) {
        if (pending_.size() < 3 || pending_[1] != '#') return;
        // For "&#150;" the digits from index 2 on give 150, which numericEntityCharacter() turns
        // into U+2013. The source text is cleared first so that the character replaces it.
        int32_t number = 0;
        for (size_t at = 2; at < pending_.size(); ++at)
            number = appendDigit(number, pending_[at] - '0');
        pending_.clear();
        appendMade(made(numericEntityCharacter(number)));
        return;
    }
    std::optional<uint16_t> code = findEntity(std::string_view(pending_).substr(1));
    if (!code) return;
    pending_.clear();
    appendMade(made(*code));
}

// A return consumes the byte; a continue handles the same byte again in the new state. The entity
// states use the latter when a byte cannot belong to the entity.
void HtmlImport::feed(uint8_t byte) {
    for (;;) {
        switch (state_) {
        case Text:
            if (isAsciiSpace(byte)) {
                // The space is not written yet: the Space state waits for the next byte that is
                // not white space, which is how a run shrinks to one.
                if (spaceMode >= 0) {
                    state_ = Space;
                } else if (byte == kCR) {
                    // In preserved text a line ends with a CR. For a CR LF pair crSeen_ makes the
                    // LF vanish, while an LF met with crSeen_ clear is itself written as a CR.
                    appendText(kCR);
                    crSeen_ = true;
                } else if (byte == kLF) {
                    if (crSeen_)
                        crSeen_ = false;
                    else
                        appendText(kCR);
                } else {
                    // A tab becomes four non-breaking spaces and other white space one.
                    for (int n = byte == kTab ? 4 : 1; n > 0; --n)
                        appendMade(nonBreakingSpace());
                }
            } else if (byte == '&') {
                // Starts the entity in an empty buffer, as resolveEntity() requires.
                flush();
                appendText('&');
                state_ = Ampersand;
            } else if (byte == '<') {
                // The tag's name is collected in pending_, so the text has to leave first; it also
                // has to be written under the style in force before the tag.
                flush();
                state_ = TagOpen;
            } else if (byte == 0) {
                flush();
            } else {
                appendText(byte);
            }
            return;
        case Space:
            if (isAsciiSpace(byte)) return;
            // The space goes ahead of whatever ended the run, so before a tag it still belongs to
            // the outer style.
            if (spaceMode == 0) appendText(' ');
            if (byte == '&') {
                flush();
                appendText('&');
                state_ = Ampersand;
            } else if (byte == '<') {
                flush();
                state_ = TagOpen;
            } else {
                if (byte == 0)
                    flush();
                else
                    appendText(byte);
                state_ = Text;
            }
            return;
        case Ampersand:
            if (byte == '#') {
                appendText('#');
                state_ = NumericEntity;
                return;
            }
            if (isAsciiLetter(byte)) {
                appendText(byte);
                state_ = NamedEntity;
                return;
            }
            // A bare '&' is already in pending_ and simply remains there as text.
            state_ = Text;
            continue;
        case NumericEntity:
        case NamedEntity: {
            bool numeric = state_ == NumericEntity;
            if (byte == ';') {
                resolveEntity(numeric);
                state_ = Text;
                return;
            }
            if (numeric ? isAsciiDigit(byte) : isAsciiAlnum(byte)) {
                appendText(byte);
                return;
            }
            // Without the closing ';' the entity is not resolved: "&copy 2" stays as written, and
            // the byte that ended it is read again as text.
            state_ = Text;
            continue;
        }
        case TagOpen:
            if (byte == '!')
                state_ = MarkupDeclaration;
            else if (byte == '/')
                state_ = EndTagName;
            else if (isAsciiAlnum(byte)) {
                storeName(byte);
                state_ = TagName;
            } else
                state_ = SkipToClose;
            return;
        case TagName:
            if (isAsciiAlnum(byte)) {
                storeName(byte);
            } else if (isAsciiSpace(byte)) {
                startElement();
                state_ = InTag;
            } else {
                // For "<br/>" the '/' both opens and finishes the element, and SkipToClose then
                // swallows the '>'.
                startElement();
                finishTag();
                state_ = byte == '>' ? Text : SkipToClose;
            }
            return;
        case InTag:
            if (isAsciiSpace(byte)) return;
            if (isAsciiAlnum(byte)) {
                storeName(byte);
                state_ = AttributeName;
            } else {
                finishTag();
                state_ = byte == '>' ? Text : SkipToClose;
            }
            return;
        case AttributeName:
            if (isAsciiSpace(byte))
                state_ = AfterAttributeName;
            else if (byte == '=')
                state_ = BeforeValue;
            else if (isAsciiAlnum(byte) || byte == '-' || byte == '_' || byte == '.')
                storeName(byte);
            else {
                closeAttribute();
                finishTag();
                state_ = byte == '>' ? Text : SkipToClose;
            }
            return;
        case AfterAttributeName:
            if (isAsciiSpace(byte)) return;
            if (byte == '=') {
                state_ = BeforeValue;
            } else if (isAsciiAlnum(byte)) {
                // A new name after white space means the previous attribute had no value. It must
                // be closed before the first letter is stored, as both names use pending_.
                closeAttribute();
                storeName(byte);
                state_ = AttributeName;
            } else {
                closeAttribute();
                finishTag();
                state_ = byte == '>' ? Text : SkipToClose;
            }
            return;
        case BeforeValue:
            if (isAsciiSpace(byte)) return;
            if (byte == '"')
                state_ = DoubleQuotedValue;
            else if (byte == '\'')
                state_ = SingleQuotedValue;
            else if (byte == '>') {
                closeAttribute();
                finishTag();
                state_ = Text;
            } else {
                storeValue(byte);
                state_ = UnquotedValue;
            }
            return;
        case DoubleQuotedValue:
        case SingleQuotedValue:
            // state_ remembers which quote opened the value, so the other kind is an ordinary
            // character within it.
            if (byte == (state_ == DoubleQuotedValue ? '"' : '\'')) {
                closeAttribute();
                state_ = InTag;
            } else {
                storeValue(byte);
            }
            return;
        case UnquotedValue:
            if (isAsciiSpace(byte)) {
                closeAttribute();
                state_ = InTag;
            } else if (byte == '>') {
                closeAttribute();
                finishTag();
                state_ = Text;
            } else {
                storeValue(byte);
            }
            return;
        case EndTagName:
            if (isAsciiAlnum(byte)) {
                storeName(byte);
            } else {
                endTag();
                state_ = byte == '>' ? Text : SkipToClose;
            }
            return;
        case MarkupDeclaration:
            // Just "<!--" opens a comment; a declaration such as <!DOCTYPE html> is skipped up to
            // its '>'.
            state_ = byte == '-' ? CommentStart : SkipToClose;
            return;
        case CommentStart:
            state_ = byte == '-' ? Comment : SkipToClose;
            return;
        case Comment:
            if (byte == '-') state_ = CommentDash;
            return;
        case CommentDash:
            state_ = byte == '-' ? CommentEnd : Comment;
            return;
        case CommentEnd:
            // Once "--" has been seen the next '>' ends the comment, even with other bytes in
            // between.
            state_ = byte == '>' ? Text : SkipToClose;
            return;
        case SkipToClose:
            if (byte == '>') state_ = Text;
            return;
        }
        return;
    }
}

// --- The end of the document.

void HtmlImport::terminate() {
    flush();
    if (decoder_ != nullptr) {
        std::string utf8;
        // What the decoder still holds from an incomplete sequence comes out here. It is encoded
        // at once and marked as made, so writeOut() does not decode it again.
        decoder_->finish(utf8);
        if (!utf8.empty()) {
            pending_ = target.encode(targetScript, utf8);
            pendingMade_ = true;
            writeOut();
        }
    }
    // Written even for an empty document, at the text's length before the NUL is added.
    blocks_.appendBlock(textLength_, top().paragraph);

    bool japanese = targetScript == 1;
    int32_t proportional = japanese ? lookupFont(target, "Osaka", kLookupMacFirst)
                                    : lookupFont(target, "Arial", kLookupWindowsFirst);
    int32_t monospaced = japanese ? lookupFont(target, kOsakaMonospaced, kLookupMacFirst)
                                  : lookupFont(target, "Courier New", kLookupWindowsFirst);
    const std::array<int16_t, 16>& sizes = japanese ? kJapaneseSizes : kSizes;
    target.editStyles([&](std::span<uint8_t> bytes) {
        for (size_t at = 0; at + records::kStyleSize <= bytes.size(); at += records::kStyleSize) {
            uint8_t* style = bytes.data() + at;
            auto font = int16_t(ReadBigEndian16(style + records::kFont));
            auto size = int16_t(ReadBigEndian16(style + records::kSize));
            // The clamp keeps the table index within 0 to 15. Size 3 reads index 3, or 11 when
            // monospaced: 12 or 10 points in kSizes.
            size = std::clamp<int16_t>(size, 0, 7);
            records::put16(style, records::kSize, sizes[size_t((font == kMonospacedFont ? 8 : 0) + size)]);
            if (font == kProportionalFont) records::put16(style, records::kFont, proportional);
            // Both tests use the font as read, so a real font number just stored is not mistaken
            // for the other symbol.
            if (font == kMonospacedFont) records::put16(style, records::kFont, monospaced);
        }
    });

    const uint8_t nul = 0;
    target.appendText(std::span(&nul, 1));
    textLength_ = saturatingAdd(textLength_, 1);
    // Comes after the last block record, so that the NUL just appended is accounted for in the
    // blocks too.
    blocks_.countClosingNul();

    // An A still open gets its end: the text's length.
    for (size_t position = 1; position < stack.size(); ++position) {
        const StackEntry& entry = stack[position];
        // Item numbers count from 1, and 0 means that the A made no item. The length now includes
        // the NUL, hence the one subtracted from the end.
        if (entry.element == A && entry.itemNumber > 0)
            target.setHotItemEnd(entry.itemNumber - 1, textLength_ - 1);
    }
    // Set only for a declaration that names a character set; otherwise the target keeps the one it
    // came with.
    if (declared != nullptr && declared->characterSet >= 0) target.setCharacterSet(declared->characterSet);
}

} // namespace html

void importHtml(ImportTarget& target, std::span<const uint8_t> document) {
    html::HtmlImport import(target);
    import.run(document);
}

} // namespace scribl::importers
