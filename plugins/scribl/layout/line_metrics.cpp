// Line metrics and justification.
#include "layout/line_metrics.h"

#include <algorithm>

#include "field/records.h"
#include "layout/measuring_context.h"

namespace scribl {

using lines::Line;
using lines::Run;

// Sets one line in passes over its runs. The first applies text styles to the current port,
// gathers the largest text metrics, sorts picture heights by alignment code and takes run widths
// off the available width. Line height and horizontal alignment are settled next, because the
// second pass places pictures against the final ascent and descent. A justified line then shares
// its slack. The port is left in the last text run's style.
void textFormatLine(std::span<const uint8_t> text, std::span<const uint8_t> styles, Line& line) {
    int32_t textAscent = 0, textDescent = 0, textLeading = 0;
    int32_t tallestInLine = 0, tallestTextTop = 0, tallestTextBottom = 0;
    int64_t remaining = line.width;
    int64_t totalPortion = 0;
    bool justified = line.alignment == lines::kJustified;
    for (Run& run : line.runs) {
        if (run.isText()) {
            const uint8_t* style = styles.data() + records::kStyleSize * size_t(run.style);
            textSetStyle(style, false);
            StyleInfo info = textGetStyleInfo();
            // A positive shift lowers the run: ascent 12, descent 4 and shift 3 ask for 9 above
            // the baseline and 7 below.
            int32_t shift = textScaleY(ReadBigEndianSigned16(style + records::kBaselineShift));
            textAscent = std::max(textAscent, info.ascent - shift);
            textDescent = std::max(textDescent, info.descent + shift);
            textLeading = std::max<int32_t>(textLeading, info.leading);
            const uint8_t* bytes = text.data() + run.offset;
            remaining -= textGetTextWidth(bytes, run.length);
            if (justified) {
                // Holds the raw portion as a weight until the last pass overwrites it with the
                // final extra.
                run.extra = textGetSpacePortion(bytes, run.length);
                totalPortion += run.extra;
            }
        } else if (run.isPicture()) {
            int32_t h = run.height;
            switch (run.code) {
            case 0:
                line.ascent = std::max(line.ascent, h);
                break;
            case 1:
                line.ascent = std::max(line.ascent, h / 2);
                line.descent = std::max(line.descent, h / 2);
                break;
            case 2:
                line.descent = std::max(line.descent, h);
                break;
            case 3:
            case 4:
            case 5:
            case 7:
                tallestInLine = std::max(tallestInLine, h);
                break;
            case 6:
                tallestTextTop = std::max(tallestTextTop, h);
                break;
            case 8:
                tallestTextBottom = std::max(tallestTextBottom, h);
                break;
            default:
                break;
            }
            remaining -= run.width;
        } else {
            remaining -= run.width;
        }
    }

    line.ascent = std::max(line.ascent, textAscent);
    line.descent = std::max(line.descent, textDescent);
    // Makes room for pictures aligned to the text's bottom or top: with text ascent 12 and descent
    // 4, a code 8 picture 20 high needs ascent 16, matching its later top of 4 - 20 = -16.
    if (line.ascent < tallestTextBottom - textDescent) line.ascent = tallestTextBottom - textDescent;
    if (line.descent < tallestTextTop - textAscent) line.descent = tallestTextTop - textAscent;
    // Comes after the other raises so that only the height still lacking is added, an odd unit
    // going below: ascent 12, descent 4 and a picture of 21 lack 5, giving 14 and 7.
    if (line.ascent + line.descent < tallestInLine) {
        int32_t e = tallestInLine - line.ascent - line.descent;
        line.ascent += e / 2;
        line.descent += e - e / 2;
    }
    line.leading = textLeading;

    // Negative when the runs are wider than the line. With 150 of 200 used, slack is 50: right
    // alignment moves left by 50, centre by 25, and both cut the width to 150, while a justified
    // line keeps 200.
    auto slack = static_cast<int32_t>(remaining);
    switch (line.alignment) {
    case lines::kRight:
        line.left += slack;
        line.width -= slack;
        break;
    case lines::kCentre:
        line.left += slack / 2;
        line.width -= slack;
        break;
    case lines::kLeft:
    case lines::kEndsAtTab:
        line.width -= slack;
        break;
    default:
        break;
    }

    for (Run& run : line.runs) {
        if (!run.isPicture()) continue;
        int32_t h = run.height;
        switch (run.code) {
        case 0:
            run.top = -h;
            break;
        case 1:
            run.top = -(h / 2);
            break;
        case 2:
            run.top = 0;
            break;
        case 3:
            run.top = -line.ascent;
            break;
        case 4:
            run.top = ((line.descent - line.ascent) - h) / 2;
            break;
        case 5:
            run.top = line.descent - h;
            break;
        case 6:
            run.top = -textAscent;
            break;
        case 7:
            run.top = ((textDescent - textAscent) - h) / 2;
            break;
        case 8:
            run.top = textDescent - h;
            break;
        default:
            break;
        }
    }

    if (!justified) return;
    // The last run with a portion takes what is left, so the extras add up to the slack.
    int64_t rest = int64_t(slack) << 16;
    int64_t left = totalPortion;
    for (Run& run : line.runs) {
        if (!run.isText()) continue;
        int64_t portion = run.extra;
        left -= portion;
        // The test also avoids dividing by a zero total: the first text run then takes the whole
        // slack. Slack 10 over three equal portions gives 218453, 218453 and 218454, exactly 10 <<
        // 16.
        int64_t extra = left == 0 ? rest : (int64_t(slack) << 16) * portion / totalPortion;
        run.extra = static_cast<int32_t>(extra);
        rest -= extra;
    }
}

} // namespace scribl
