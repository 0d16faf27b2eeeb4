// Edits, lays out and selects in arbitrary text, paragraph, style and block buffers, then
// draws every line and hits points on it. Input: width (2 bytes), page height (1), scale
// percent (1), flags (1: bit 0 Japanese), then the four buffers, each a 2-byte length and
// its bytes, then edits of 5 bytes each (kind: even inserts, odd removes; offset 2; count
// 2), applied while the block buffer has its form; each must keep it. Each buffer
// is copied into a vector of exactly its size, so ASan catches any read beyond it. A
// malformed buffer must be refused (the failure called), never read out of bounds; hits
// answer -1 or an offset inside the text.
#include <toolbox/gworld.h>
#include <toolbox/text.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "edit/block_edits.h"
#include "edit/selection.h"
#include "layout/line_drawing.h"
#include "layout/line_layout.h"
#include "layout/measuring_context.h"

using namespace scribl;

namespace {

struct Refused {};

struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
    unsigned take(int bytes) {
        unsigned value = 0;
        for (int index = 0; index < bytes; ++index)
            value = value << 8 | (at < size ? data[at++] : 0);
        return value;
    }
    std::vector<uint8_t> buffer() {
        std::size_t length = std::min<std::size_t>(take(2), size - std::min(at, size));
        std::vector<uint8_t> bytes(data + at, data + at + length);
        at += length;
        return bytes;
    }
};

GWorldPtr World() {
    static GWorldPtr world = [] {
        UseSyntheticFonts(true);
        Rect bounds{0, 0, 64, 256};
        GWorldPtr made = nullptr;
        if (QTNewGWorld(&made, 0, &bounds, nullptr, nullptr, 0) != noErr) std::abort();
        return made;
    }();
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    SetGWorld(World(), nullptr);
    Reader reader{data, size};
    auto width = static_cast<int32_t>(reader.take(2) % 2000);
    auto pageHeight = static_cast<int32_t>(reader.take(1));
    auto percent = static_cast<int32_t>(reader.take(1) % 400);
    bool japanese = (reader.take(1) & 1) != 0;
    std::vector<uint8_t> text = reader.buffer(), paragraphs = reader.buffer(), styles = reader.buffer(),
                         blocks = reader.buffer();

    // Edits of text and blocks together, as INSERTTEXT and REMOVETEXT make them.
    for (int edit = 0; edit < 8 && reader.at + 5 <= size && !text.empty(); ++edit) {
        bool removal = (reader.take(1) & 1) != 0;
        auto length = static_cast<int32_t>(text.size()) - 1; // the NUL after the text
        auto offset = static_cast<int32_t>(reader.take(2) % unsigned(length + 1));
        auto count = static_cast<int32_t>(reader.take(2) % (removal ? unsigned(length - offset + 1) : 17u));
        std::optional<size_t> form = blocks::checkedLength(blocks);
        if (!form) break;
        blocks.resize(*form);
        if (removal) {
            blocks = blocks::afterRemoval(blocks, offset, count);
            text.erase(text.begin() + offset, text.begin() + offset + count);
        } else {
            blocks::shiftForInsertion(blocks, offset, count);
            text.insert(text.begin() + offset, std::size_t(count), uint8_t('x'));
        }
        if (blocks::checkedLength(blocks) != blocks.size()) std::abort();
    }

    MeasuringContext& context = textContext;
    context.widthPercent = context.heightPercent = percent;
    context.numer = Point{static_cast<SInt16>(percent), static_cast<SInt16>(percent)};
    context.denom = Point{100, 100};
    context.script = japanese ? 1 : 0;
    context.doubleByte = japanese ? 1 : 0;

    lines::Failure refuse = [] { throw Refused{}; };
    LayoutResult result;
    try {
        result = layOutField(refuse, FieldBuffers{text, paragraphs, styles, blocks}, width, pageHeight);
    } catch (const Refused&) {
        return 0;
    }
    // A laid-out buffer walks cleanly and draws and hits without leaving the text.
    lines::LineWalker walker(refuse, result.lines);
    LineSources sources{text, styles, result.lines};
    PictureDrawer noPictures = [](const lines::Run&, int32_t, int32_t) {};
    int count = 0;
    for (lines::StoredLine line = walker.read(0); !line.terminator() && count < 64;
         line = walker.next(line), ++count) {
        textDrawLine(sources, line, 0, 0, true, refuse, noPictures);
        for (int32_t x : {line.left + 1, line.left + line.width / 2, line.left + line.width - 1})
            for (bool caret : {true, false}) {
                int32_t hit = textHitLine(refuse, sources, line, x, line.top + line.ascent - 1, caret);
                if (hit < -1 || hit > static_cast<int32_t>(text.size())) std::abort();
            }
    }
    // Selections anywhere, also outside the text, stay inside it.
    auto length = static_cast<int32_t>(text.size()) - 1;
    for (auto [start, stop] :
         {std::pair{0, length}, std::pair{length / 2, length / 3}, std::pair{-7, length + 9}}) {
        try {
            SelectionBox box = measureSelection(sources, start, stop, length, refuse);
            if (length > 0 && (box.start < 0 || box.start > length || box.stop < 0 || box.stop > length))
                std::abort();
        } catch (const Refused&) {
        }
    }
    textRestoreStyle();
    return 0;
}
