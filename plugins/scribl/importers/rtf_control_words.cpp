// The RTF control words the importer knows (rtfHandlerArray) and what each does.
#include <algorithm>
#include <array>

#include "importers/bounded_numbers.h"
#include "importers/rtf_import.h"

namespace scribl::importers::rtf {

namespace {

using Handler = void (*)(RtfImport&, bool, int32_t);

// Handlers are plain function pointers and the lambdas in the table capture nothing, which lets
// the whole table be built at compile time.
struct ControlWord {
    std::string_view name;
    Handler handler;
};

uint8_t* style(RtfImport& r) {
    return r.group.style.data();
}
uint8_t* paragraph(RtfImport& r) {
    return r.group.paragraph.data();
}

// Changes the style record through change; a style run is due when it changed.
template <typename Change> void changeStyle(RtfImport& r, Change change) {
    // The copy is taken before the change and compared after it, so a word that leaves every byte
    // as it was, such as a second \b in bold text, makes no new run due.
    auto before = r.group.style;
    change(style(r));
    if (before != r.group.style) r.styleChanged();
}

void face(RtfImport& r, bool has, uint8_t bit) {
    changeStyle(r, [&](uint8_t* s) {
        if (has)
            s[records::kFace] &= uint8_t(~bit);
        else
            s[records::kFace] |= bit;
    });
}

void baseline(RtfImport& r, int32_t shift) {
    changeStyle(r, [&](uint8_t* s) { records::put16(s, records::kBaselineShift, saturate16(shift)); });
}

// One character has different codes in Windows-1252 and Mac Roman: a bullet is 0x95 in the first
// and 0xA5 in the second. The choice follows the group's flag, not the document's.
void emitByWindowsOrMac(RtfImport& r, uint8_t windows, uint8_t mac) {
    r.emit(r.group.macEncoded ? mac : windows);
}

// The tab stop being defined (the one at the tab count), while fewer than 8 are.
uint8_t* stopBeingDefined(RtfImport& r) {
    // A stop takes four bytes: kind, leader, then a 16-bit position. With three stops counted, the
    // one being defined starts 12 bytes into the stops. The count is checked on both sides because
    // it becomes an offset into the record.
    int16_t count = int16_t(ReadBigEndian16(paragraph(r) + records::kTabCount));
    if (count < 0 || count >= 8) return nullptr;
    return paragraph(r) + records::kTabStops + 4 * size_t(count);
}

// The leader goes into a stop not yet counted, because \tldot and its kin come before the \tx that
// completes it. With eight stops taken it is dropped.
void leader(RtfImport& r, uint8_t character) {
    if (uint8_t* stop = stopBeingDefined(r)) stop[1] = character;
}

void skip(RtfImport& r, bool, int32_t) {
    r.group.destination = Skipped;
}
// For words that need no action; being in the table, they still make dispatchControlWord answer
// true.
void nothing(RtfImport&, bool, int32_t) {}
void malformed(RtfImport& r, bool, int32_t) {
    r.target.fail(kMalformedDocument);
}

void family(RtfImport& r, int16_t code) {
    if (FontEntry* entry = r.fontBeingDefined()) entry->family = code;
}

void colourComponent(RtfImport& r, size_t component, int32_t n) {
    // The components go to the entry just past the counted ones, so \cf cannot use it until
    // colourCount grows. Colours past the limit are dropped, and n keeps its low 8 bits: 256
    // becomes 0.
    if (r.colourCount < kColourLimit) r.colours[r.colourCount][component] = uint8_t(n);
}

// \cf and \cb: the index must name a colour of the table.
size_t colourIndex(RtfImport& r, int32_t n) {
    // With three colours counted, 0 to 2 pass, while 3 or a negative index ends the import. fail
    // does not return, so callers may index with the answer unchecked.
    if (n < 0 || size_t(n) >= r.colourCount) r.target.fail(kMalformedDocument);
    return size_t(n);
}

void plain(RtfImport& r, bool, int32_t) {
    changeStyle(r, [&](uint8_t* s) {
        // Zeroing the whole record also drops face, colour, baseline shift and extra spacing; font
        // and size then get their defaults.
        std::fill(s, s + records::kStyleSize, 0);
        records::put16(s, records::kFont, saturate16(r.defaultFont));
        records::put16(s, records::kSize, 12);
    });
    r.group.macEncoded = r.macDocument;
}

void strike(RtfImport& r, bool has, int32_t) {
    uint8_t bits = r.hot.faceBits();
    if (has) {
        r.group.struck = false;
        changeStyle(r, [&](uint8_t* s) { s[records::kFace] &= uint8_t(~bits); });
        // changeStyle reports only a real change; this call makes a style run due even when the
        // face bits were already clear.
        r.styleChanged();
        return;
    }
    r.group.struck = true;
    // Only the first \strike of a link sets its start, so a repeated one does not restart it.
    // While hotStart is 0 or more, \v collects a link target; otherwise hidden text is skipped.
    if (r.hotStart < 0) r.hotStart = r.textLength();
    changeStyle(r, [&](uint8_t* s) {
        s[records::kFace] |= bits;
        if (r.hot.coloured) {
            s[records::kRed] = r.hot.red;
            s[records::kGreen] = r.hot.green;
            s[records::kBlue] = r.hot.blue;
        }
    });
}

void pard(RtfImport& r, bool, int32_t) {
    auto& p = r.group.paragraph;
    // This also sets the tab count to 0 and wipes a half-defined stop, so the next \tx fills the
    // first stop from scratch.
    std::fill(p.begin(), p.end(), 0);
    p[records::kAlignment] = 0x10;
    // \deftab itself changes only r.defaultTab; its interval is copied into the record here.
    p[records::kDefaultTab] = r.defaultTab.kind;
    p[records::kDefaultTab + 1] = r.defaultTab.leader;
    records::put16(p.data(), records::kDefaultTab + 2, r.defaultTab.interval);
}

void alignment(RtfImport& r, uint8_t code) {
    r.group.paragraph[records::kAlignment] = code;
}

void tabStop(RtfImport& r, bool, int32_t n) {
    uint8_t* stop = stopBeingDefined(r);
    if (stop == nullptr) return;
    // A stop whose kind or leader no earlier word has set gets 0x10, the code \ql uses for left,
    // and a space.
    if (stop[0] == 0) stop[0] = 0x10;
    if (stop[1] == 0) stop[1] = 0x20;
    // Twentieths of a point become points: \tx1440 gives 72.
    records::put16(stop, 2, saturate16(n / 20));
    int16_t count = int16_t(ReadBigEndian16(paragraph(r) + records::kTabCount));
    // Counting comes last, because the count selects the stop being defined: raising it closes
    // this stop and moves on to the next. After the eighth, stopBeingDefined answers null and
    // further stops are ignored.
    records::put16(paragraph(r), records::kTabCount, count + 1);
}

void paragraphEnd(RtfImport& r, bool, int32_t) {
    r.emit(0x0D);
    // Set after the carriage return has been emitted, so the new records are due for the text
    // after it. \line emits the same byte but sets neither flag.
    r.paragraphPending = r.stylePending = true;
}

void unicode(RtfImport& r, bool, int32_t n) {
    r.emitUnicode(n < 0 ? saturatingAdd(n, 65536) : n);
    r.setFallback();
}

void shiftUp(RtfImport& r, bool has, int32_t n) {
    baseline(r, !has ? 0 : n == 0 ? -3 : -(n / 2));
}
void shiftDown(RtfImport& r, bool has, int32_t n) {
    baseline(r, !has ? 0 : n == 0 ? 3 : n / 2);
}

void fontSize(RtfImport& r, bool, int32_t n) {
    // Half-points become points, rounded down: 25 gives 12. The 64-bit arithmetic keeps 1 - n from
    // overflowing at the lowest n.
    int32_t points = n >= 0 ? n / 2 : -((1 - int64_t(n)) / 2); // floor
    if (points <= 0) points = 12;
    changeStyle(r, [&](uint8_t* s) { records::put16(s, records::kSize, saturate16(points)); });
}

void expand(RtfImport& r, bool, int32_t n) {
    if (r.group.macEncoded) {
        // In a Mac-encoded group the low 6 bits count, and 57 to 63 stand for -7 to -1: 60 becomes
        // -4, while 56 stays 56.
        n &= 63;
        if (n > 56) n -= 64;
    }
    // The result is 25 times n, so 5 gives 125 and -3 gives -75. The product can exceed 32 bits,
    // hence the wider type and the two saturating steps before it is stored in 16.
    int64_t hundredths = int64_t(n) * 100;
    int64_t floored = hundredths >= 0 ? hundredths / 4 : -((-hundredths + 3) / 4);
    changeStyle(
        r, [&](uint8_t* s) { records::put16(s, records::kExtraSpacing, saturate16(saturate(floored))); });
}

void picture(RtfImport& r, bool, int32_t) {
    r.startPicture();
}

void pictureSize(RtfImport& r, PictureNumber which, int32_t n) {
    int32_t size = int16_t(n); // the low 16 bits
    (which == PictureNumber::Width ? r.pictureWidth : r.pictureHeight) = size;
    // Item positions count from 1, so a pictureTarget of 0 or less names no item, and the size is
    // then kept only in the import.
    if (r.pictureTarget > 0) r.target.setPictureNumber(r.pictureTarget, which, n);
}

// rtfHandlerArray, sorted by byte value below.
constexpr std::array<ControlWord, 101> kUnsorted = {{
    {"*", skip},
    {"dibitmap", skip}, {"field", skip}, {"footer", skip}, {"footerf", skip}, {"footerl", skip},
    {"footerr", skip}, {"footnote", skip}, {"header", skip}, {"headerf", skip}, {"headerl", skip},
    {"headerr", skip}, {"info", skip}, {"object", skip}, {"param", skip}, {"pmmetafile", skip},
    {"pntext", skip}, {"rxe", skip}, {"stylesheet", skip}, {"txe", skip}, {"wdibitmap", skip},
    {"wmetafile", skip},
    {"rtf", nothing}, {"pict", nothing},
    {"ansi", [](RtfImport& r, bool, int32_t) { r.macDocument = false; }},
    {"mac", [](RtfImport& r, bool, int32_t) { r.macDocument = true; }},
    {"dbch", [](RtfImport& r, bool, int32_t) { r.doubleByte = true; }},
    {"lang", [](RtfImport& r, bool, int32_t n) { if (n == 1041) r.doubleByte = true, r.macDocument = false; }},
    {"langfe", [](RtfImport& r, bool, int32_t n) { if (n == 1041) r.doubleByte = true, r.macDocument = false; }},
    {"langfenp", [](RtfImport& r, bool, int32_t n) { if (n == 1041) r.doubleByte = true, r.macDocument = false; }},
    {"langnp", [](RtfImport& r, bool, int32_t n) { if (n == 1041) r.doubleByte = true, r.macDocument = false; }},
    {"pc", malformed}, {"pca", malformed},
    {"deff", [](RtfImport& r, bool, int32_t n) { r.defaultFont = saturate16(n); }},
    {"deftab", [](RtfImport& r, bool, int32_t n) { r.defaultTab.interval = saturate16(n / 20); }},
    {"fonttbl", [](RtfImport& r, bool, int32_t) { r.group.destination = FontTable; }},
    {"f", [](RtfImport& r, bool, int32_t n) {
         changeStyle(r, [&](uint8_t* s) { records::put16(s, records::kFont, saturate16(n)); });
         // Inside the font table \f also numbers the entry being defined.
         if (r.group.destination == FontTable)
             if (FontEntry* entry = r.fontBeingDefined()) entry->number = saturate16(n);
     }},
    {"fnil", [](RtfImport& r, bool, int32_t) { family(r, 0); }},
    {"froman", [](RtfImport& r, bool, int32_t) { family(r, 1); }},
    {"fswiss", [](RtfImport& r, bool, int32_t) { family(r, 2); }},
    {"fmodern", [](RtfImport& r, bool, int32_t) { family(r, 3); }},
    {"fscript", [](RtfImport& r, bool, int32_t) { family(r, 4); }},
    {"fdecor", [](RtfImport& r, bool, int32_t) { family(r, 5); }},
    {"ftech", [](RtfImport& r, bool, int32_t) { family(r, 6); }},
    {"fcharset", [](RtfImport& r, bool, int32_t n) { if (FontEntry* entry = r.fontBeingDefined()) entry->characterSet = n; }},
    {"colortbl", [](RtfImport& r, bool, int32_t) { r.group.destination = ColourTable; }},
    {"red", [](RtfImport& r, bool, int32_t n) { colourComponent(r, 0, n); }},
    {"green", [](RtfImport& r, bool, int32_t n) { colourComponent(r, 1, n); }},
    {"blue", [](RtfImport& r, bool, int32_t n) { colourComponent(r, 2, n); }},
    {"cf", [](RtfImport& r, bool, int32_t n) {
         const auto& colour = r.colours[colourIndex(r, n)];
         // One copy serves all components, which relies on red, green and blue lying side by side
         // in the style record in the order \red, \green and \blue fill them.
         changeStyle(r, [&](uint8_t* s) { std::copy(colour.begin(), colour.end(), s + records::kRed); });
     }},
    {"cb", [](RtfImport& r, bool, int32_t n) { colourIndex(r, n); }},
    {"plain", plain},
    {"b", [](RtfImport& r, bool has, int32_t) { face(r, has, records::kFaceBold); }},
    {"i", [](RtfImport& r, bool has, int32_t) { face(r, has, records::kFaceItalic); }},
    {"ul", [](RtfImport& r, bool has, int32_t) { face(r, has, records::kFaceUnderline); }},
    {"ulnone", [](RtfImport& r, bool, int32_t) { face(r, true, records::kFaceUnderline); }},
    {"strike", strike},
    {"v", [](RtfImport& r, bool, int32_t) { r.group.destination = r.hotStart >= 0 ? LinkTarget : Skipped; }},
    {"fs", fontSize},
    {"expnd", expand},
    {"up", shiftUp},
    {"dn", shiftDown},
    {"super", [](RtfImport& r, bool, int32_t) { baseline(r, -3); }},
    {"sub", [](RtfImport& r, bool, int32_t) { baseline(r, 3); }},
    {"nosupersub", [](RtfImport& r, bool, int32_t) { baseline(r, 0); }},
    {"pard", pard},
    {"ql", [](RtfImport& r, bool, int32_t) { alignment(r, 0x10); }},
    {"qr", [](RtfImport& r, bool, int32_t) { alignment(r, 0x20); }},
    {"qc", [](RtfImport& r, bool, int32_t) { alignment(r, 0x30); }},
    {"qj", [](RtfImport& r, bool, int32_t) { alignment(r, 0); }},
    {"fi", [](RtfImport& r, bool, int32_t n) { records::put16(paragraph(r), records::kFirstIndent, n / 20); }},
    {"li", [](RtfImport& r, bool, int32_t n) { records::put16(paragraph(r), records::kLeftIndent, n / 20); }},
    {"ri", [](RtfImport& r, bool, int32_t n) { records::put16(paragraph(r), records::kRightIndent, n / 20); }},
    {"sb", [](RtfImport& r, bool, int32_t n) { records::putU8(paragraph(r), records::kSpaceBefore, n / 20); }},
    {"sa", [](RtfImport& r, bool, int32_t n) { records::putU8(paragraph(r), records::kSpaceAfter, n / 20); }},
    {"sl", [](RtfImport& r, bool, int32_t n) {
         // 1000 is a special value and gives 0, not 50; 240 gives 12.
         records::putU8(paragraph(r), records::kLineSpacing, n == 1000 ? 0 : int8_t(n / 20));
     }},
    {"tx", tabStop},
    {"tqc", [](RtfImport& r, bool, int32_t) { if (uint8_t* stop = stopBeingDefined(r)) stop[0] = 0x30; }},
    {"tqr", [](RtfImport& r, bool, int32_t) { if (uint8_t* stop = stopBeingDefined(r)) stop[0] = 0x20; }},
    {"tldot", [](RtfImport& r, bool, int32_t) { leader(r, '.'); }},
    {"tleq", [](RtfImport& r, bool, int32_t) { leader(r, '='); }},
    {"tlhyph", [](RtfImport& r, bool, int32_t) { leader(r, '-'); }},
    {"tlth", [](RtfImport& r, bool, int32_t) { leader(r, '-'); }},
    {"tlul", [](RtfImport& r, bool, int32_t) { leader(r, '_'); }},
    {"par", paragraphEnd},
    {"page", paragraphEnd},
    {"line", [](RtfImport& r, bool, int32_t) { r.emit(0x0D); }},
    {"tab", [](RtfImport& r, bool, int32_t) { r.emit(0x09); }},
    {"bullet", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x95, 0xA5); }},
    {"emdash", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x97, 0xD1); }},
    {"endash", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x96, 0xD0); }},
    {"lquote", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x91, 0xD4); }},
    {"rquote", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x92, 0xD5); }},
    {"ldblquote", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x93, 0xD2); }},
    {"rdblquote", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0x94, 0xD3); }},
    {"~", [](RtfImport& r, bool, int32_t) { emitByWindowsOrMac(r, 0xA0, 0xCA); }},
    {"u", unicode},
    {"uc", [](RtfImport& r, bool, int32_t n) { r.group.fallbackCount = n; }},
    {"macpict", picture},
    {"picw", [](RtfImport& r, bool, int32_t n) { pictureSize(r, PictureNumber::Width, n); }},
    {"pich", [](RtfImport& r, bool, int32_t n) { pictureSize(r, PictureNumber::Height, n); }},
}};

// Sorting at compile time lets the table above stay grouped by purpose while the lookup uses a
// binary search. A new word can go anywhere in it, with the array sizes raised to match.
constexpr std::array<ControlWord, 101> sortedWords() {
    std::array<ControlWord, 101> table = kUnsorted;
    std::sort(table.begin(), table.end(),
              [](const ControlWord& a, const ControlWord& b) { return a.name < b.name; });
    return table;
}
constexpr std::array<ControlWord, 101> kControlWords = sortedWords();
// An array size larger than the number of words would leave empty names, which sort before "*" and
// fail this check.
static_assert(kControlWords.front().name == "*" && kControlWords.back().name == "~");

} // namespace

// The search finds the first entry not below word, which may be a different word, hence the test
// for equality. An unknown word answers false and leaves import untouched, so the caller decides
// what to do with it.
bool dispatchControlWord(RtfImport& import, std::string_view word, bool hasParameter, int32_t parameter) {
    auto found =
        std::lower_bound(kControlWords.begin(), kControlWords.end(), word,
                         [](const ControlWord& entry, std::string_view key) { return entry.name < key; });
    if (found == kControlWords.end() || found->name != word) return false;
    found->handler(import, hasParameter, parameter);
    return true;
}

size_t controlWordCount() {
    return kControlWords.size();
}

// The comparison is strict, so a word entered twice also answers false; the lookup would reach
// only one of the two.
bool controlWordsSorted() {
    for (size_t i = 1; i < kControlWords.size(); ++i)
        if (!(kControlWords[i - 1].name < kControlWords[i].name)) return false;
    return true;
}

} // namespace scribl::importers::rtf
