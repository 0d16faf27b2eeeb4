// What each known HTML element does: the Begin, Change, Do, End and Finish handlers.
#include <algorithm>

#include "fonts/font_registry.h"
#include "importers/bounded_numbers.h"
#include "importers/html_import.h"

namespace scribl::importers::html {

namespace {

// Applies the effect of HTML elements to the import's stack, current style, paragraph and target.
// beginElement and endElement close what an element implicitly ends and answer a stack position,
// or -1 when the element has no place. changeElement stores attributes in the top entry or the
// import, and doElement then turns the element into style, indent, spacing or a picture run.
// finishElement completes what needs the entry's end, such as a link's range or the title. Item
// numbers in an entry are position + 1, so that 0 means no item.
constexpr uint8_t kAlignJustify = 0, kAlignLeft = 0x10, kAlignRight = 0x20, kAlignCentre = 0x30;
constexpr uint8_t kFaceStrike = 8;

// The elements whose start closes an open P, and, P itself apart, whose end does too. LI, DD, DT,
// TD, TH and TR are absent because beginElement handles them before it asks here.
bool isBlockStart(int16_t element) {
    switch (element) {
    case ADDRESS:
    case BLOCKQUOTE:
    case CENTER:
    case DIV:
    case H1:
    case H2:
    case H3:
    case H4:
    case H5:
    case H6:
    case LISTING:
    case PLAINTEXT:
    case PRE:
    case XMP:
    case P:
    case OL:
    case UL:
    case DIR:
    case MENU:
    case DL:
    case TABLE:
        return true;
    default:
        return false;
    }
}

// Requires element on the stack and pops every entry above it; its position or -1.
int32_t popDownTo(HtmlImport& import, int16_t element) {
    int32_t position = import.find(element);
    // Leaving here keeps popAbove from running with no position to stop at.
    if (position < 0) return -1;
    import.popAbove(position);
    return position;
}

// The order counts, since only the top entry is tested each time: {P, LI} closes a P inside an LI
// and then the LI, while {LI, P} would leave the LI open.
void popEach(HtmlImport& import, std::initializer_list<int16_t> elements) {
    for (int16_t element : elements)
        import.popIf(element);
}

// A Begin or End that pops the elements in pops (each when on top at that moment), then
// requires required on the stack and pops every entry above it.
struct PopDown {
    int16_t element;
    // Listed from the innermost element outwards; each is popped once at most.
    std::array<int16_t, 4> pops; // -1: none
    int16_t required;
};

// The pops happen even when required turns out to be missing and the answer is -1. A TR begun over
// TABLE, TR, TD, P pops P, TD and TR in turn, then answers the position of TABLE.
int32_t popDown(HtmlImport& import, const PopDown& rule) {
    for (int16_t pop : rule.pops)
        if (pop >= 0) import.popIf(pop);
    return popDownTo(import, rule.required);
}

constexpr PopDown kPopDownBegins[] = {
    {DD, {P, DD, DT, -1}, DL}, {DT, {P, DD, DT, -1}, DL}, {OPTION, {OPTION, -1, -1, -1}, SELECT},
    {TD, {P, TD, TH, -1}, TR}, {TH, {P, TD, TH, -1}, TR}, {TR, {P, TD, TH, TR}, TABLE},
};

// The ends that close down to their own element.
constexpr PopDown kPopDownEnds[] = {
    {BODY, {P, -1, -1, -1}, BODY},
    {DD, {P, -1, -1, -1}, DD},
    {DT, {P, -1, -1, -1}, DT},
    {LI, {P, -1, -1, -1}, LI},
    {TD, {P, -1, -1, -1}, TD},
    {TH, {P, -1, -1, -1}, TH},
    {DL, {P, DD, DT, -1}, DL},
    {OL, {P, LI, -1, -1}, OL},
    {UL, {P, LI, -1, -1}, UL},
    {DIR, {P, LI, -1, -1}, DIR},
    {MENU, {P, LI, -1, -1}, MENU},
    {SELECT, {OPTION, -1, -1, -1}, SELECT},
    {TABLE, {P, TD, TH, TR}, TABLE},
    {TR, {P, TD, TH, -1}, TR},
    {HEAD, {-1, -1, -1, -1}, HEAD},
    {OPTION, {-1, -1, -1, -1}, OPTION},
    {TEXTAREA, {-1, -1, -1, -1}, TEXTAREA},
    {TITLE, {-1, -1, -1, -1}, TITLE},
};

// The cast to int16_t restores the sign, which negative indents, shifts and font numbers need.
int16_t get16(const uint8_t* record, size_t offset) {
    return int16_t(ReadBigEndian16(record + offset));
}
// The sum is made in 32 bits and clamped, so a field at 32767 stays there instead of turning
// negative.
void add16(uint8_t* record, size_t offset, int32_t amount) {
    records::put16(record, offset, saturate16(get16(record, offset) + amount));
}

void setColour(StackEntry& entry, uint32_t rgb) {
    entry.style[records::kRed] = uint8_t(rgb >> 16);
    entry.style[records::kGreen] = uint8_t(rgb >> 8);
    entry.style[records::kBlue] = uint8_t(rgb);
}

void upperCase(std::string& value) {
    for (char& c : value)
        c = char(asciiUpper(uint8_t(c)));
}

// A colour value: '#' and six characters, or a colour name.
std::optional<uint32_t> parseColour(std::string& value) {
    // Each turn shifts in one byte, red first: "#FF8000" goes through FF and FF80 to FF8000.
    if (!value.empty() && value[0] == '#') {
        if (value.size() != 7) return std::nullopt;
        uint32_t rgb = 0;
        for (size_t at = 1; at < 7; at += 2) {
            auto high = uint8_t(value[at]), low = uint8_t(value[at + 1]);
            // Adding 9 and keeping four bits maps both cases of a letter: 'A' (65) gives 74 & 15 =
            // 10, and 'a' (97) gives 106 & 15 = 10.
            int h = isAsciiDigit(high) ? high - '0' : (high + 9) & 15;
            int l = isAsciiDigit(low) ? low - '0' : (low >= 'a' && low <= 'f') ? low - 'a' + 10 : low - 55;
            // The cast holds each pair to its own byte, so it cannot spill into the colour
            // component before it.
            rgb = (rgb << 8) | uint8_t(h * 16 + l);
        }
        return rgb;
    }
    // Changes the caller's string, as the colour table is searched by upper-case name.
    upperCase(value);
    return findColour(value);
}

// A SIZE value: '+n' or '-n' relative to base, 'n' absolute; nothing without a number.
std::optional<int16_t> parseSize(const std::string& value, int16_t base) {
    // With base 3, "+2" gives 5 and "-1" gives 2, while "4" gives 4 whatever the base is.
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        std::optional<int32_t> n = readDecimal(std::string_view(value).substr(1));
        if (!n) return std::nullopt;
        return saturate16(value[0] == '+' ? saturatingAdd(base, *n) : saturatingAdd(base, -*n));
    }
    std::optional<int32_t> n = readDecimal(value);
    if (!n) return std::nullopt;
    return saturate16(*n);
}

// A picture's WIDTH or HEIGHT: a number, or three digits and '%' of the full size.
void pictureSize(HtmlImport& import, PictureNumber which, const std::string& value) {
    std::optional<int32_t> number = readDecimal(value);
    if (!number) return;
    int32_t size = *number;
    // The length test wants exactly four bytes: "075%" of a width of 640 is 75 * 640 / 100 = 480,
    // but "50%" is taken as the plain number 50. A height percentage stays a plain number too
    // unless the target has height adjuster data.
    if (value.size() == 4 && value[3] == '%') {
        if (which == PictureNumber::Width)
            size = saturatingMultiply(size, import.target.runtimeWidth()) / 100;
        else if (import.target.isHeightAdjusterData())
            size = saturatingMultiply(size, import.target.runtimeHeight()) / 100;
    }
    import.target.setPictureNumber(import.top().itemNumber - 1, which, size);
}

void hotLink(HtmlImport& import, const std::string& value) {
    StackEntry& entry = import.top();
    int32_t start = entry.start;
    // The end is given as 0 because the link's text has not been read yet; finishElement sets it
    // through itemNumber when the A is finished.
    int32_t position = import.target.addHotItem(start, 0, import.documentUtf8(value));
    HotTextStyle hot = import.target.hotTextStyle();
    StackEntry& top = import.top();
    top.itemNumber = saturatingAdd(position, 1);
    top.styleChange = true;
    // The field's own link colour wins over the one BODY's LINK attribute set. The face bits are
    // added, so a link inside B stays bold if the entry already was.
    setColour(top, hot.coloured ? (uint32_t(hot.red) << 16 | uint32_t(hot.green) << 8 | hot.blue)
                                : import.linkColour);
    top.style[records::kFace] |= hot.faceBits();
}

void changeImage(HtmlImport& import, int mode, const std::string& name, std::string& value) {
    // The negative mode creates the picture item, which the attribute calls then address through
    // itemNumber; without an item they are ignored.
    if (mode < 0) {
        int32_t position = import.target.addPictureItem();
        import.top().itemNumber = saturatingAdd(position, 1);
        import.pictureAlignment = 0;
        return;
    }
    if (import.top().itemNumber <= 0) return;
    if (name == "WIDTH") {
        pictureSize(import, PictureNumber::Width, value);
    } else if (name == "HEIGHT") {
        pictureSize(import, PictureNumber::Height, value);
    } else if (name == "SRC") {
        import.target.setPictureUrl(import.top().itemNumber - 1, import.documentUtf8(value));
    } else if (name == "ALIGN") {
        static constexpr std::pair<std::string_view, int16_t> kAlignments[] = {
            {"ABSBOTTOM", 5}, {"ABSMIDDLE", 4}, {"BASELINE", 0}, {"BOTTOM", 8},
            {"MIDDLE", 1},    {"TEXTTOP", 6},   {"TOP", 3}};
        for (const auto& [word, code] : kAlignments)
            if (value == word) import.pictureAlignment = code;
    }
}

void changeMeta(HtmlImport& import, const std::string& name, const std::string& value) {
    if (name != "CONTENT") return;
    // The search is case-sensitive and takes everything after the equals sign: "text/html;
    // charset=utf-8" yields "utf-8". Only that name is lowered, and one that findEncodingOption
    // does not find declares nothing.
    size_t at = value.find("charset=");
    if (at == std::string::npos) return;
    std::string charset = value.substr(at + 8);
    for (char& c : charset)
        c = char(asciiLower(uint8_t(c)));
    if (const EncodingOption* option = findEncodingOption(charset)) import.declare(option);
}

void changeParagraphAlignment(HtmlImport& import, const std::string& name, std::string& value) {
    if (name != "ALIGN") return;
    upperCase(value);
    // A word that matches none of the four leaves the entry's alignment as it was.
    uint8_t& alignment = import.top().paragraph[records::kAlignment];
    if (value == "JUSTIFY") alignment = kAlignJustify;
    if (value == "LEFT") alignment = kAlignLeft;
    if (value == "RIGHT") alignment = kAlignRight;
    if (value == "CENTER") alignment = kAlignCentre;
}

// Paragraph change, space mode 1 and flush-left alignment, shared by the list elements.
void startListBlock(HtmlImport& import, StackEntry& top) {
    top.paragraph[records::kAlignment] = kAlignLeft;
    top.paragraphChange = true;
    import.spaceMode = 1;
}

std::string letters(int32_t counter) {
    std::string text;
    // Counts without a zero digit, hence the n - 1: 26 gives "z" and 27 gives "aa". For 28, 27 %
    // 26 = 1 puts down 'b', then n = 27 / 26 = 1 puts 'a' in front, giving "ab". A counter below 1
    // would give no text, so markerText writes those as decimals.
    for (int32_t n = counter; n > 0; n = (n - 1) / 26)
        text.insert(text.begin(), char('a' + (n - 1) % 26));
    return text;
}

// The marker's text for a list type and counter, in the target script.
std::string markerText(HtmlImport& import, int16_t type, int32_t counter) {
    bool numbered = type == '1' || type == 'a' || type == 'A' || type == 'i' || type == 'I';
    if (numbered) {
        std::string text;
        if (counter < 1 || type == '1')
            text = std::to_string(counter); // letters and roman numerals start at 1
        else if (type == 'a' || type == 'A')
            text = letters(counter);
        else
            text = romanNumeral(counter);
        // Both helpers are used for either case, and the capital types are raised here: type 'A'
        // with counter 28 gives "AB. ".
        if (type == 'A' || type == 'I') upperCase(text);
        return text + ". ";
    }
    if (type == 'c' || type == 'C') return "o ";
    // Byte A5 is the bullet in Mac Roman. The three scripts tested here get theirs from U+2022
    // through made instead.
    int16_t script = import.targetScript;
    if (script == 2 || script == 25 || script == 3) return import.made(0x2022) + " ";
    return "\xA5 ";
}

} // namespace

void appendListMarker(HtmlImport& import) {
    std::string text = markerText(import, import.top().listType, import.top().listCounter);
    // The hanging indent holds only while the marker is appended and flushed. Flushing before the
    // reset keeps the marker from being still pending when the indent goes back to 0.
    records::put16(import.top().paragraph.data(), records::kFirstIndent, -12);
    import.appendMade(text);
    import.flush();
    records::put16(import.top().paragraph.data(), records::kFirstIndent, 0);
}

int32_t beginElement(HtmlImport& import, int16_t element) {
    for (const PopDown& rule : kPopDownBegins)
        if (rule.element == element) return popDown(import, rule);
    if (element == LI) {
        popEach(import, {P, LI});
        // Read after the pops, so that it is the entry around the new LI that counts. An LI is
        // refused unless that entry names a list and the list is still on the stack; unlike the
        // rules above, entries between the two stay open.
        int16_t list = import.top().listElement;
        if (list == -1 || import.find(list) < 0) return -1;
        return import.topPosition();
    }
    if (isBlockStart(element)) import.popIf(P);
    return import.topPosition();
}

// A negative mode sets up an element's defaults before its attributes; mode 0 brings an attribute,
// with its name in upper case. Handlers may alter value in place.
void changeElement(HtmlImport& import, int16_t element, int mode, const std::string& name,
                   std::string& value) {
    StackEntry& top = import.top();
    switch (element) {
    case DIV:
    case H1:
    case H2:
    case H3:
    case H4:
    case H5:
    case H6:
    case P:
        if (mode < 0) {
            // DIV starts flush left, while headings and P keep the alignment their entry already
            // has.
            if (element == DIV) top.paragraph[records::kAlignment] = kAlignLeft;
        } else {
            changeParagraphAlignment(import, name, value);
        }
        return;
    case BASE:
        if (mode == 0 && name == "HREF") import.target.setBaseUrl(import.documentUtf8(value));
        return;
    case BASEFONT:
        // A relative size builds on the current base, so two BASEFONT elements with "+1" take it
        // from 3 to 4 and then 5.
        if (mode == 0 && name == "SIZE")
            if (auto size = parseSize(value, import.baseFontSize)) import.baseFontSize = *size;
        return;
    case BODY:
        if (mode != 0) return;
        if (name == "LINK") {
            if (auto rgb = parseColour(value)) import.linkColour = *rgb;
        } else if (name == "TEXT") {
            if (auto rgb = parseColour(value)) setColour(top, *rgb);
        }
        return;
    case FONT:
        if (mode != 0) return;
        if (name == "COLOR") {
            if (auto rgb = parseColour(value)) {
                setColour(top, *rgb);
                top.styleChange = true;
            }
        } else if (name == "FACE") {
            size_t from = 0;
            for (;;) {
                size_t comma = value.find(',', from);
                std::string part =
                    value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                // An unknown name is registered by the lookup and still answers an index, so the
                // first name in the list normally decides. A later one is tried only when a name
                // could not be copied and the answer was -1.
                int32_t font = scribl::textLookupFont(part.c_str(), kLookupEachEntry);
                if (font >= 0) {
                    records::put16(top.style.data(), records::kFont, font);
                    top.styleChange = true;
                    break;
                }
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (name == "SIZE") {
            if (auto size = parseSize(value, import.baseFontSize)) {
                records::put16(top.style.data(), records::kSize, *size);
                top.styleChange = true;
            }
        }
        return;
    case LI:
        if (mode != 0) return;
        // Only the first byte counts. An empty value gives 0, which markerText treats as a bullet.
        if (name == "TYPE") top.listType = value.empty() ? 0 : int16_t(uint8_t(value[0]));
        if (name == "VALUE")
            if (auto n = readDecimal(value)) top.listCounter = saturate16(*n);
        return;
    case OL:
    case UL:
        if (mode < 0) {
            // '1' selects decimal numbers, while '0' is no numbered type and so falls through to
            // the bullet in markerText.
            top.listType = element == OL ? '1' : '0';
            top.listCounter = 1;
            return;
        }
        if (name == "TYPE") top.listType = value.empty() ? 0 : int16_t(uint8_t(value[0]));
        if (element == OL && name == "START")
            if (auto n = readDecimal(value)) top.listCounter = saturate16(*n);
        return;
    case META:
        if (mode == 0) changeMeta(import, name, value);
        return;
    case A:
        if (mode == 0 && name == "HREF") hotLink(import, value);
        return;
    case IMG:
        changeImage(import, mode, name, value);
        return;
    default:
        return;
    }
}

// Cases that break have changed the style and reach the styleChange at the end; those that return
// directly have not. A new case must choose its exit accordingly.
int32_t doElement(HtmlImport& import, int16_t element) {
    StackEntry& top = import.top();
    uint8_t* style = top.style.data();
    uint8_t* paragraph = top.paragraph.data();
    switch (element) {
    case AREA:
    case HR:
    case INPUT:
    case LINK:
    case PARAM:
    case BASE:
    case BASEFONT:
    case META:
        return -1;
    case B:
    case STRONG:
        style[records::kFace] |= records::kFaceBold;
        break;
    case I:
    case CITE:
    case DFN:
    case EM:
    case VAR:
        style[records::kFace] |= records::kFaceItalic;
        break;
    case U:
        style[records::kFace] |= records::kFaceUnderline;
        break;
    case STRIKE:
        style[records::kFace] |= kFaceStrike;
        break;
    case TT:
    case CODE:
    case KBD:
    case SAMP:
        records::put16(style, records::kFont, kMonospacedFont);
        break;
    case BIG:
        add16(style, records::kSize, 1);
        break;
    case SMALL:
        add16(style, records::kSize, -1);
        break;
    case SUB:
    case SUP:
        // The shift uses the size before it is reduced: at size 3, SUP shifts by -3 and SUB by 3,
        // and both then go to size 2. Swapping the two lines would shift by 2 only.
        add16(style, records::kBaselineShift, (element == SUB ? 1 : -1) * get16(style, records::kSize));
        add16(style, records::kSize, -1);
        break;
    case ADDRESS:
        style[records::kFace] |= records::kFaceItalic;
        top.paragraphChange = true;
        break;
    case BLOCKQUOTE:
        // Added rather than set, so that indents the entry already carries are kept.
        add16(paragraph, records::kLeftIndent, 24);
        add16(paragraph, records::kRightIndent, 24);
        top.spaceBeforeRequest = top.paragraphChange = true;
        import.spaceMode = 1;
        return 0;
    case CENTER:
        paragraph[records::kAlignment] = kAlignCentre;
        top.spaceBeforeRequest = top.paragraphChange = true;
        import.spaceMode = 1;
        return 0;
    case DIV:
    case P:
    case TABLE:
    case TR:
    case TD:
    case TH:
        top.spaceBeforeRequest = top.paragraphChange = true;
        import.spaceMode = 1;
        return 0;
    case H1:
    case H2:
    case H3:
    case H4:
    case H5:
    case H6:
        // A heading whose element number is one higher comes out one size smaller, so the sizes
        // depend on the numbering of the elements.
        records::put16(style, records::kSize, 30 - element);
        top.spaceBeforeRequest = top.paragraphChange = true;
        import.spaceMode = 1;
        break;
    case LISTING:
    case PLAINTEXT:
    case PRE:
    case XMP:
        records::put16(style, records::kFont, kMonospacedFont);
        paragraph[records::kAlignment] = kAlignLeft;
        top.spaceBeforeRequest = top.paragraphChange = true;
        import.spaceMode = -1;
        break;
    case BODY:
        import.spaceMode = 1;
        return 0;
    case BR:
        import.appendText(0x0D);
        import.spaceMode = 1;
        return -1;
    case DL:
    case OL:
    case UL:
    case DIR:
    case MENU:
        // Has to be tested before the next line sets listElement: only a list outside any other
        // asks for space before it.
        if (top.listElement == -1) top.spaceBeforeRequest = true;
        top.listElement = element;
        // DL itself is not indented; its DD entries add the 24 instead.
        if (element != DL) add16(paragraph, records::kLeftIndent, 24);
        startListBlock(import, top);
        return 0;
    case DT:
        startListBlock(import, top);
        return 0;
    case DD:
        add16(paragraph, records::kLeftIndent, 24);
        startListBlock(import, top);
        return 0;
    case LI: {
        // The entry under the LI receives the type and the next number, so the list goes on from
        // there: an LI with VALUE 5 leaves 6 behind. beginElement has made sure that a list lies
        // below, so this entry exists.
        StackEntry& below = import.stack[import.stack.size() - 2];
        below.listType = top.listType;
        below.listCounter = saturate16(top.listCounter + 1);
        startListBlock(import, top);
        return 1;
    }
    case IMG:
        if (top.itemNumber != 0) {
            int32_t position = top.itemNumber - 1;
            // A size the document did not give falls back to 160 wide or 120 high.
            std::optional<int32_t> width = import.target.pictureNumber(position, PictureNumber::Width);
            std::optional<int32_t> height = import.target.pictureNumber(position, PictureNumber::Height);
            import.top().itemNumber = 0;
            import.appendPicture(position, width ? int16_t(*width) : 160, height ? int16_t(*height) : 120);
        }
        return -1;
    default:
        return 0;
    }
    top.styleChange = true;
    return 0;
}

int32_t endElement(HtmlImport& import, int16_t element) {
    for (const PopDown& rule : kPopDownEnds)
        if (rule.element == element) return popDown(import, rule);
    // P is left out because its own entry must still be on the stack for find to answer it.
    if (element != P && isBlockStart(element)) import.popIf(P);
    return import.find(element);
}

namespace {

// The UTF-8 text cut to at most limit bytes without splitting a character.
std::string cutUtf8(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    // Steps back from the limit to the start of the character that crosses it. With a limit of 255
    // and a three-byte character at 254 to 256, byte 255 is a continuation byte, so the cut falls
    // at 254.
    size_t end = limit;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

void finishElement(HtmlImport& import, StackEntry& entry) {
    switch (entry.element) {
    case A:
        // An A without HREF has no item, so there is no range to close.
        if (entry.itemNumber > 0) import.target.setHotItemEnd(entry.itemNumber - 1, entry.end);
        return;
    case TITLE:
    case HEAD: {
        if (entry.element == TITLE) {
            // An end past the text is pulled back to its length, and an end before the start, such
            // as the -1 of an entry not yet ended, counts as empty.
            int32_t count = std::max(0, std::min(entry.end, import.textLength()) - entry.start);
            std::vector<uint8_t> bytes;
            if (count > 0) bytes = import.target.readText(entry.start, count);
            std::string utf8 = import.target.decode(
                import.targetScript, std::string_view(reinterpret_cast<char*>(bytes.data()), bytes.size()));
            import.target.setTitle(cutUtf8(std::move(utf8), 255));
        }
        // Only a HEAD or TITLE that came before any text is discarded with what it holds.
        if (entry.start == 0) import.discardAll();
        return;
    }
    // These leave spaceMode alone, so that closing a B inside PRE keeps the -1 PRE has set. PRE is
    // not among them and reaches the default, which puts 1 back.
    case APPLET:
    case AREA:
    case B:
    case BASE:
    case BASEFONT:
    case BIG:
    case BODY:
    case BR:
    case CAPTION:
    case CITE:
    case CODE:
    case DFN:
    case EM:
    case FONT:
    case FORM:
    case HR:
    case HTML:
    case I:
    case IMG:
    case INPUT:
    case ISINDEX:
    case KBD:
    case LINK:
    case MAP:
    case META:
    case OPTION:
    case PARAM:
    case SAMP:
    case SCRIPT:
    case SMALL:
    case STRIKE:
    case STRONG:
    case STYLE:
    case SUB:
    case SUP:
    case TEXTAREA:
    case TR:
    case TT:
    case U:
    case VAR:
        return;
    default:
        import.spaceMode = 1; // HTMLFinishP
        return;
    }
}

} // namespace scribl::importers::html
