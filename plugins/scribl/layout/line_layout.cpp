// Line layout: blocks broken into segments at break opportunities, segments joined at
// tabs into one line, lines given their metrics, spacing and page positions.
#include "layout/line_layout.h"

#include <toolbox/script.h>
#include <toolbox/types.h>

#include <algorithm>
#include <optional>

#include "field/records.h"
#include "layout/line_buffer.h"
#include "layout/line_metrics.h"
#include "layout/measuring_context.h"

namespace scribl {

namespace {

using lines::Line;
using lines::Run;

// Breaks a field's blocks into lines and emits them in the stored line format. checkBlocks runs
// first, so the later steps can follow offsets and indexes without testing them again. For each
// block, scanSegment finds how much text fits the window from x to limit, placeSegment builds a
// line from it, and finishLine applies spacing and paging, advances y_ and writes the line. A
// segment that ends at a tab waits in pendingTab_ while the window moves to the tab stop; the next
// segment is then merged into it.
constexpr uint8_t kTab = 0x09, kNul = 0x00, kCr = 0x0D, kSpace = 0x20;

// A run of the block buffer.
struct BlockRun {
    int32_t offset;
    // 0 or more is an index into the style buffer; -2 or less marks a picture, whose data begins
    // with width, height and alignment code.
    int32_t style;
    const uint8_t* data; // its 8 data bytes
};

// Classes of a scanned position (a set).
enum : unsigned {
    // The values are bits because one position can have several: a space that opens a new run is
    // both a run and a blank position.
    kRunClass = 1,
    kEndClass = 2,
    kNulClass = 4,
    kCrClass = 8,
    kTabClass = 16,
    kBlankClass = 32,
    kBreakBeforeClass = 64
};

struct TabStop {
    // Compared with lines::kLeft and lines::kRight; other values are treated as centred.
    uint8_t kind;
    int32_t position;
};

// Holds the state of one layout pass. run moves the output away, so an instance serves once, and
// the failure handler and the buffers are borrowed and must outlive it.
class Layouter {
  public:
    Layouter(const lines::Failure& fail, const FieldBuffers& buffers, int32_t width, int32_t pageHeight)
        : fail_(fail), buffers_(buffers), width_(width), pageHeight_(pageHeight), widest_(width) {}

    LayoutResult run() {
        checkBlocks(fail_, buffers_);
        size_t at = 0;
        while (ReadBigEndianSigned32(buffers_.blocks.data() + at + records::kRunCount) >= 0) {
            int32_t runCount = ReadBigEndianSigned32(buffers_.blocks.data() + at + records::kRunCount);
            // The next header follows this block's runs, and its text offset is where this block
            // ends; for the last block that header is the sentinel.
            size_t next = at + records::kBlockRecordSize * (size_t(runCount) + 1);
            layOutBlock(at, runCount,
                        ReadBigEndianSigned32(buffers_.blocks.data() + next + records::kTextOffset));
            at = next;
        }
        lines::writeTerminator(out_, y_);
        return LayoutResult{std::move(out_), widest_, y_};
    }

  private:
    const lines::Failure& fail_;
    FieldBuffers buffers_;
    int32_t width_, pageHeight_;
    // Starts at the requested width, so the reported width is never less: lines reaching 180 in a
    // width of 200 still report 200.
    int32_t widest_;
    int32_t y_ = 0;
    std::vector<uint8_t> out_;

    // Per block.
    const uint8_t* paragraph_ = nullptr;
    std::vector<BlockRun> runs_;
    int32_t blockEnd_ = 0;
    int32_t right_ = 0;
    std::optional<Line> pendingTab_;
    TabStop pendingStop_{};

    const uint8_t* text() const { return buffers_.text.data(); }
    const uint8_t* style(int32_t index) const {
        return buffers_.styles.data() + records::kStyleSize * size_t(index);
    }

    void layOutBlock(size_t at, int32_t runCount, int32_t end) {
        const uint8_t* header = buffers_.blocks.data() + at;
        paragraph_ =
            buffers_.paragraphs.data() +
            records::kParagraphSize * size_t(ReadBigEndianSigned32(header + records::kParagraphIndex));
        runs_.clear();
        for (int32_t index = 0; index < runCount; ++index) {
            const uint8_t* run = header + records::kBlockRecordSize * size_t(index + 1);
            runs_.push_back(BlockRun{ReadBigEndianSigned32(run),
                                     ReadBigEndianSigned32(run + records::kStyleWord), run + 8});
        }
        blockEnd_ = end;
        y_ += textScaleY(paragraph_[records::kSpaceBefore]);
        int32_t spacing = textScaleY(static_cast<int8_t>(paragraph_[records::kLineSpacing]));
        int32_t after = textScaleY(paragraph_[records::kSpaceAfter]);
        int32_t first = textScaleX(ReadBigEndianSigned16(paragraph_ + records::kFirstIndent));
        int32_t left = textScaleX(ReadBigEndianSigned16(paragraph_ + records::kLeftIndent));
        right_ = textScaleX(ReadBigEndianSigned16(paragraph_ + records::kRightIndent));
        // The first indent applies to the first line alone. With width 300 and indents first 10,
        // left 20 and right 30, the first window is 30 to 270; finishLine sets later ones to 20 to
        // 270.
        int32_t x = first + left, limit = width_ - right_;
        size_t j = 0;
        int32_t s = ReadBigEndianSigned32(header + records::kTextOffset);
        // placeSegment moves s on by at least one byte, so the loop ends. A block without bytes
        // makes no line.
        while (s < blockEnd_) {
            Segment segment = scanSegment(s, j, x, limit);
            placeSegment(segment, s, j, x, limit, left, spacing);
        }
        // A block that ends right after a tab still gets its line.
        if (pendingTab_) {
            finishLine(*pendingTab_, left, spacing, x, limit);
            pendingTab_.reset();
        }
        y_ += after;
    }

    // Bytes between visibleEnd and nextStart are consumed but not shown: the tab, return or NUL
    // that ended the segment, or the trailing spaces of a justified line.
    struct Segment {
        uint8_t alignment;
        int32_t visibleEnd;
        int32_t nextStart;
    };

    // The length of the character at p: two for a double-byte character whose trail byte
    // lies before limit (a lead byte at a run boundary or the block's end stands alone).
    int charLength(int32_t p, int32_t limit) const {
        return textContext.doubleByte != 0 && IsShiftJisLeadByte(text()[p]) && p + 1 < limit ? 2 : 1;
    }

    // Text is measured in the current style, so the caller must have set that of run. A picture
    // counts with its own width, however many bytes the stretch has.
    int32_t stretchWidth(size_t run, int32_t from, int32_t to) const {
        if (to <= from) return 0;
        if (runs_[run].style <= -2) return textScaleX(ReadBigEndianSigned16(runs_[run].data));
        return textGetTextWidth(text() + from, to - from);
    }

    // Measures text only at positions that have a class, taking the stretch since the last such
    // position off the remaining room. With 100 of room, words 30 wide and spaces 10, the second
    // space leaves 30; the third word with its space needs 40, so the segment ends after the
    // second space.
    Segment scanSegment(int32_t s, size_t j, int32_t x, int32_t limit) {
        Segment segment{paragraph_[records::kAlignment], s, s};
        int64_t remaining = int64_t(limit) - x;
        // b is the latest place to break, with b == s meaning none yet; g is where the unmeasured
        // stretch begins.
        int32_t b = s, g = s;
        bool previousDouble = false;
        size_t current = j;
        if (runs_[j].style >= 0) textSetStyle(style(runs_[j].style), false);
        auto boundaryAfter = [&](size_t run) { return run + 1 < runs_.size() ? runs_[run + 1].offset : -1; };
        int32_t p = s;
        for (;;) {
            unsigned classes = 0;
            int length = 1;
            size_t runAtP = current;
            while (runAtP + 1 < runs_.size() && runs_[runAtP + 1].offset <= p)
                ++runAtP; // runs of no bytes start and end here
            if (runAtP != current) classes |= kRunClass;
            // Tested before the byte is read, as the block's end may also be the end of the text
            // buffer.
            if (p >= blockEnd_) {
                classes |= kEndClass;
            } else {
                int32_t following = boundaryAfter(runAtP);
                // following is -1 in the last run, and the block's end then bounds the character.
                length = charLength(p, following > p ? std::min(following, blockEnd_) : blockEnd_);
                uint8_t byte = text()[p];
                if (length == 1) {
                    if (byte == kTab)
                        classes |= kTabClass;
                    else if (byte == kNul)
                        classes |= kNulClass;
                    else if (byte == kCr)
                        classes |= kCrClass;
                    else if (byte == kSpace)
                        classes |= kBlankClass;
                    else if (previousDouble)
                        classes |= kBreakBeforeClass;
                } else if (mayBreakBefore(byte, text()[p + 1])) {
                    // For a character that must not begin a line no class is set, so b stays at an
                    // earlier place and the character is measured with the next stretch.
                    classes |= kBreakBeforeClass;
                }
                // Lets a single-byte character right after a double-byte one begin a line.
                previousDouble = length == 2;
            }
            if (classes == 0) {
                p += length;
                continue;
            }
            remaining -= stretchWidth(current, g, p);
            // Tested before the class of p takes effect: even at a return or the block's end, text
            // that has overrun is broken first. A remainder of 0 still fits.
            if (remaining < 0) {
                if (b == s) {
                    // Without a place to break, the line is cut by force and set flush left,
                    // whatever the paragraph's alignment.
                    segment.alignment = lines::kLeft;
                    if (runs_[current].style <= -2) {
                        // A picture stands alone on its line.
                        segment.visibleEnd = segment.nextStart = g > s ? g : s + 1;
                    } else {
                        segment.visibleEnd = segment.nextStart = splitWord(s, p, limit - x);
                    }
                } else {
                    segment.visibleEnd = segment.nextStart = b;
                    // nextStart stays behind the dropped spaces, so they do not reappear on the
                    // next line.
                    if (segment.alignment == lines::kJustified) dropTrailingSpaces(s, segment.visibleEnd);
                }
                return segment;
            }
            // The run changes only now because the stretch before p had to be measured in the old
            // run's style.
            if (classes & kRunClass) {
                current = runAtP;
                if (runs_[current].style >= 0) textSetStyle(style(runs_[current].style), false);
            }
            if (classes & kEndClass) {
                segment.visibleEnd = segment.nextStart = p;
                // The last line of a block is not stretched, so justified becomes left; a return
                // or NUL below has the same effect.
                if (segment.alignment == lines::kJustified) segment.alignment = lines::kLeft;
                return segment;
            }
            if (classes & (kNulClass | kCrClass)) {
                // The last block includes the text's closing NUL, so an empty field still passes
                // here and gets one line.
                segment.visibleEnd = p;
                segment.nextStart = p + 1;
                if (segment.alignment == lines::kJustified) segment.alignment = lines::kLeft;
                return segment;
            }
            if (classes & kTabClass) {
                segment.visibleEnd = p;
                segment.nextStart = p + 1;
                // Tells placeSegment to hold the line back until the text after the tab is known.
                segment.alignment = lines::kEndsAtTab;
                return segment;
            }
            // The space itself is charged to the next stretch, so a word that just fits stays on
            // the line even if the space after it overruns.
            if (classes & kBlankClass) b = p + 1;
            if (classes & kBreakBeforeClass) b = p;
            g = p;
            p += length;
        }
    }

    // The end of the longest run of whole characters from s (at least one) narrower than room.
    int32_t splitWord(int32_t s, int32_t p, int32_t room) const {
        // The first character is taken even if it is too wide, so the layout always moves on. With
        // characters 7 wide and room for 20, two fit: 14 is below 20, 21 is not.
        int32_t end = s + charLength(s, blockEnd_);
        for (int32_t q = end; q < p;) {
            int32_t next = q + charLength(q, p);
            if (textGetTextWidth(text() + s, next - s) >= room) break;
            end = q = next;
        }
        return end;
    }

    void dropTrailingSpaces(int32_t s, int32_t& visibleEnd) const {
        // The byte at s is kept even if it is a space, and a space byte behind a lead byte is left
        // alone as a possible second half of a character.
        while (visibleEnd - 1 > s && text()[visibleEnd - 1] == kSpace &&
               !(textContext.doubleByte != 0 && visibleEnd - 2 >= s &&
                 IsShiftJisLeadByte(text()[visibleEnd - 2])))
            --visibleEnd;
    }

    void placeSegment(const Segment& segment, int32_t& s, size_t& j, int32_t& x, int32_t& limit, int32_t left,
                      int32_t spacing) {
        int32_t nextStart = std::max(segment.nextStart, s + 1);
        Line line;
        line.top = y_;
        line.alignment = segment.alignment;
        // left and width describe the available window when the line is handed to textFormatLine.
        line.left = x;
        line.width = limit - x;
        size_t k = j;
        while (k + 1 < runs_.size() && runs_[k + 1].offset < nextStart)
            ++k;
        for (size_t index = j; index <= k; ++index) {
            const BlockRun& source = runs_[index];
            Run run;
            // The first run may have begun on an earlier line, so it starts at s here.
            run.offset = index == j ? s : source.offset;
            run.style = source.style;
            if (run.style <= -2) {
                run.width = textScaleX(ReadBigEndianSigned16(source.data));
                run.height = textScaleY(ReadBigEndianSigned16(source.data + 2));
                run.code = ReadBigEndianSigned16(source.data + 4);
            } else if (run.style >= 0) {
                int32_t end = index == k ? segment.visibleEnd : runs_[index + 1].offset;
                // A run that starts past the visible end, such as a return in a style of its own,
                // gets length 0.
                run.length = std::max(0, end - run.offset);
            }
            line.runs.push_back(run);
        }
        textFormatLine(buffers_.text, buffers_.styles, line);

        Line* considered = &line;
        if (pendingTab_) {
            mergeTab(*pendingTab_, line);
            considered = &*pendingTab_;
        }
        // After a merge this is the newer segment's alignment, so a second tab keeps the same line
        // waiting with a new stop.
        if (considered->alignment == lines::kEndsAtTab) {
            int32_t e = considered->left + considered->width;
            pendingStop_ = findStop(e);
            windowFor(pendingStop_, e, x, limit);
            if (!pendingTab_) pendingTab_ = std::move(line);
        } else {
            finishLine(*considered, left, spacing, x, limit);
            pendingTab_.reset();
        }
        // A line that ends exactly where a run ends hands the following run to the next segment.
        if (k + 1 < runs_.size() && nextStart == runs_[k + 1].offset) ++k;
        j = k;
        s = nextStart;
    }

    void finishLine(Line& line, int32_t left, int32_t spacing, int32_t& x, int32_t& limit) {
        // Negative spacing is an exact height, positive a minimum, and 0 keeps the natural height.
        int32_t exact =
            spacing < 0 ? -spacing : (spacing > 0 && line.ascent + line.descent < spacing ? spacing : 0);
        int32_t total = line.ascent + line.descent;
        if (exact > 0 && total != 0) {
            // The height is shared out in proportion and leading takes the rounding rest: ascent
            // 10 and descent 3 at 20 become 15 and 4 with leading 1. The test for 0 above guards
            // the division.
            line.ascent = static_cast<int32_t>(int64_t(line.ascent) * exact / total);
            line.descent = static_cast<int32_t>(int64_t(line.descent) * exact / total);
            line.leading = exact - line.ascent - line.descent;
        }
        widest_ = std::max(widest_, line.left + line.width);
        // A line that would cross into another page moves to the top of that page: with pages of
        // 100, a line from 95 to 110 starts at 100. A page height of 0 or less turns this off.
        if (pageHeight_ > 0 && line.top / pageHeight_ != line.bottom() / pageHeight_)
            line.top = line.bottom() / pageHeight_ * pageHeight_;
        // Read after the page move, so the next line follows the line's final place.
        y_ = line.bottom();
        lines::writeLine(out_, line);
        x = left;
        limit = width_ - right_;
    }

    void mergeTab(Line& tab, const Line& segment) {
        tab.ascent = std::max(tab.ascent, segment.ascent);
        tab.descent = std::max(tab.descent, segment.descent);
        tab.leading = std::max(tab.leading, segment.leading);
        tab.alignment = segment.alignment;
        // The distance from the line's left edge to the stop. With left 10, width 40, a stop at
        // 100 and a segment of 30, d is 90: a left stop gives gap 50 and width 120, a right stop
        // 20 and 90, a centred one 35 and 105.
        int32_t d = pendingStop_.position - tab.left;
        int32_t gap = 0;
        if (pendingStop_.kind == lines::kLeft) {
            gap = d - tab.width;
            tab.width = d + segment.width;
        } else if (pendingStop_.kind == lines::kRight) {
            gap = d - tab.width - segment.width;
            tab.width = d;
        } else {
            int32_t half = segment.width / 2;
            gap = d - tab.width - half;
            tab.width = d + half;
        }
        Run gapRun;
        // The gap stands for the tab character, the byte just before the segment.
        gapRun.offset = segment.runs.front().offset - 1;
        gapRun.style = lines::kTabStyle;
        gapRun.width = gap;
        tab.runs.push_back(gapRun);
        tab.runs.insert(tab.runs.end(), segment.runs.begin(), segment.runs.end());
    }

    TabStop findStop(int32_t e) const {
        int count = std::clamp<int>(ReadBigEndianSigned16(paragraph_ + records::kTabCount), 0, 8);
        int32_t last = 0;
        // Stops are taken in stored order, and the first one beyond e wins; otherwise last keeps
        // the final one.
        for (int index = 0; index < count; ++index) {
            const uint8_t* stop = paragraph_ + records::kTabStops + 4 * size_t(index);
            last = textScaleX(ReadBigEndianSigned16(stop + 2));
            if (last > e) return TabStop{stop[0], last};
        }
        const uint8_t* defaultTab = paragraph_ + records::kDefaultTab;
        int32_t interval = textScaleX(ReadBigEndianSigned16(defaultTab + 2));
        // An interval of 0 or less has no next stop: the stop is where the line ends.
        if (interval <= 0) return TabStop{defaultTab[0], e};
        // Default stops repeat from the last set stop, or from 0: with last 100, interval 36 and e
        // 150 the next is 172.
        return TabStop{defaultTab[0], last + ((e - last) / interval + 1) * interval};
    }

    void windowFor(const TabStop& stop, int32_t e, int32_t& x, int32_t& limit) const {
        int32_t fullLimit = width_ - right_;
        if (stop.kind == lines::kLeft) {
            x = stop.position;
            limit = fullLimit;
        } else if (stop.kind == lines::kRight) {
            x = e;
            limit = stop.position;
        } else {
            // A centred segment gets equal room on both sides of the stop: with e 50, the stop at
            // 100 and a full limit of 130, m is 30 and the window 70 to 130.
            int32_t m = std::min(stop.position - e, fullLimit - stop.position);
            x = stop.position - m;
            limit = stop.position + m;
        }
    }
};

} // namespace

// Walks the headers and runs up to the sentinel and answers the text length; layout calls it for
// the checks alone.
int32_t checkBlocks(const lines::Failure& fail, const FieldBuffers& buffers) {
    auto malformed = [&] { lines::failWith(fail); };
    const auto& blocks = buffers.blocks;
    auto fits = [](size_t at, size_t size, size_t limit) { return at <= limit && limit - at >= size; };
    size_t at = 0;
    int32_t previous = 0;
    for (;;) {
        if (!fits(at, records::kBlockRecordSize, blocks.size())) malformed();
        const uint8_t* header = blocks.data() + at;
        int32_t offset = ReadBigEndianSigned32(header + records::kTextOffset);
        int32_t runCount = ReadBigEndianSigned32(header + records::kRunCount);
        // Offsets may not fall from one record to the next. They start at 0 and the sentinel's
        // must fit the text buffer, so all those between are in range too.
        if (offset < previous) malformed();
        previous = offset;
        if (runCount < 0) {
            // The sentinel: text length + 1, within the text buffer (its NUL included).
            if (offset < 1 || size_t(offset) > buffers.text.size()) malformed();
            return offset - 1;
        }
        // Dividing avoids an overflowing product; the 1 taken off is the header, so five records
        // left allow four runs.
        if (runCount < 1 || size_t(runCount) > (blocks.size() - at) / records::kBlockRecordSize - 1)
            malformed();
        int32_t paragraph = ReadBigEndianSigned32(header + records::kParagraphIndex);
        if (paragraph < 0 || !fits(records::kParagraphSize * size_t(paragraph), records::kParagraphSize,
                                   buffers.paragraphs.size()))
            malformed();
        for (int32_t index = 0; index < runCount; ++index) {
            const uint8_t* run = header + records::kBlockRecordSize * size_t(index + 1);
            int32_t runOffset = ReadBigEndianSigned32(run);
            int32_t style = ReadBigEndianSigned32(run + records::kStyleWord);
            if (runOffset < previous) malformed();
            previous = runOffset;
            // Only text runs index the style buffer; negative style words are let through.
            if (style >= 0 &&
                !fits(records::kStyleSize * size_t(style), records::kStyleSize, buffers.styles.size()))
                malformed();
        }
        at += records::kBlockRecordSize * (size_t(runCount) + 1);
    }
}

LayoutResult layOutField(const lines::Failure& fail, const FieldBuffers& buffers, int32_t width,
                         int32_t pageHeight) {
    return Layouter(fail, buffers, width, pageHeight).run();
}

} // namespace scribl
