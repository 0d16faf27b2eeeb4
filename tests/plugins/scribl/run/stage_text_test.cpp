// A text field shown on a stage, end to end: a headless window's cRuntime whose document
// (cTextDocument) erases and draws the field on UPDATE; the field's RUNTIME is that stage,
// so the plug-in draws into the stage's offscreen, and REFRESHSCREENS puts it on the
// window. The window's pixels must show the glyph boxes where the line buffer places
// them, the selection band and the caret.
//
// Synthetic fonts at 16 points: a glyph is a box from the line's top to its baseline,
// its advance less one pixel wide ("a" advances 8, "M" 16).

#include <toolbox/carbon_events.h>
#include <toolbox/display.h>

#include "../../../vessa/stage/stage_fixture.h"
#include "layout_fixture.h"

namespace scribl_test {
namespace {

using stage_test::Area;
using stage_test::box;
using stage_test::kStageHeight;
using stage_test::kStageWidth;

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr int32_t kFieldLeft = 8, kFieldTop = 6;

// A line of the line buffer: its place in the field and its text runs' bytes.
struct Line {
    int32_t top = 0, ascent = 0, left = 0, width = 0;
    std::vector<std::pair<int32_t, int32_t>> runs; // offset, length
};

int32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at, int count) {
    int64_t value = 0;
    for (int k = 0; k < count; ++k)
        value = value << 8 | bytes.at(at + k);
    if (count == 2) return static_cast<int16_t>(value);
    return static_cast<int32_t>(value);
}

// The lines of a line buffer up to its terminator.
std::vector<Line> linesOf(const std::vector<uint8_t>& buffer) {
    std::vector<Line> lines;
    size_t at = 0;
    for (;;) {
        Line line;
        line.top = bigEndian(buffer, at, 4);
        line.ascent = bigEndian(buffer, at + 4, 2);
        line.left = bigEndian(buffer, at + 10, 2);
        line.width = bigEndian(buffer, at + 12, 2);
        const int32_t runs = bigEndian(buffer, at + 14, 2);
        at += 16;
        if (runs < 0) return lines;
        for (int32_t k = 0; k < runs; ++k, at += 16)
            line.runs.emplace_back(bigEndian(buffer, at, 4), bigEndian(buffer, at + 8, 4));
        lines.push_back(line);
    }
}

std::string hexOf(uint32_t pixel) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", pixel);
    return text;
}

int advanceOf(char c) {
    return c == 'a' ? 8 : c == 'M' ? 16 : 0;
}

class StageText : public LayoutTest {
  protected:
    static constexpr int kRuntime = kStage, kDocument = kItems, kRegion = 5;

    void SetUp() override {
        LayoutTest::SetUp();
        ASSERT_EQ(toolbox::display::UseBackend(toolbox::display::BackendKind::Headless), noErr);
        const Rect content{100, 100, 100 + kStageHeight, 100 + kStageWidth};
        ASSERT_EQ(CreateNewWindow(kPlainWindowClass, kWindowNoAttributes, &content, &window), noErr);
        ShowWindow(window);
        const Value eraser = fetch(S::Q_ERASE), drawer = fetch(S::Q_DRAWTEXT);
        ASSERT_EQ(run([&] {
                      windowId = fqRegisterHandle(machine, vessa::kWindowKind, window);
                      roots[kRuntime] = qel::fqCreate(machine, Q_CRUNTIME);
                      Value offscreen = qel::fqSend(machine, Q_CREATEOFFSCREEN, roots[kRuntime],
                                                    {makeInteger(kStageWidth), makeInteger(kStageHeight)});
                      offscreenId = offscreen.payload;
                      qel::fqPutField(machine, roots[kRuntime], Q_OFFSCREEN, offscreen);
                      qel::fqPutField(machine, roots[kRuntime], Q_ONSCREEN,
                                      qel::makeValue(qel::kTagPointer, windowId));
                      qel::fqPutField(machine, roots[kRuntime], Q_CLIPREGION, wholeStage());
                      roots[kDocument] = qel::fqCreate(machine, Q_CTEXTDOCUMENT);
                      qel::fqPutField(machine, roots[kDocument], Q_SHOWN, roots[kField]);
                      qel::fqPutField(machine, roots[kDocument], Q_ERASER, eraser);
                      qel::fqPutField(machine, roots[kDocument], Q_DRAWER, drawer);
                      qel::fqPutField(machine, roots[kRuntime], Q_DOCUMENT, roots[kDocument]);
                  }),
                  0);
        setField(roots[kField], S::Q_RUNTIME, roots[kRuntime]);
        const std::pair<uint16_t, Value> fields[] = {
            {S::Q_LEFT, makeInteger(kFieldLeft)},     {S::Q_TOP, makeInteger(kFieldTop)},
            {S::Q_BACKGROUNDOP, makeInteger(0)},      {S::Q_BACKGROUNDRED, makeInteger(255)},
            {S::Q_BACKGROUNDGREEN, makeInteger(255)}, {S::Q_BACKGROUNDBLUE, makeInteger(255)},
            {S::Q_SELECTIONRED, makeInteger(0)},      {S::Q_SELECTIONGREEN, makeInteger(0)},
            {S::Q_SELECTIONBLUE, makeInteger(255)},   {S::Q_SELECTIONSHOWN, gqTrue},
        };
        for (const auto& [id, value] : fields)
            setField(roots[kField], id, value);
        // Red text in a centred paragraph: the lines start at different lefts.
        Paragraph centred;
        centred.alignment = 0x30;
        FieldPlan plan = plain(text, centred);
        plan.styles[0].red = 255;
        setUpField(plan);
        ASSERT_EQ(format(100), 0);
        lines = linesOf(bufferData(&roots[kField], S::Q_LINEBUFFER));
        ASSERT_EQ(lines.size(), 2u);
    }
    void TearDown() override {
        run([&] {
            for (uint32_t id : regionIds) {
                auto* region = static_cast<RgnHandle>(fqLookupHandle(machine, id, vessa::kRegionKind));
                fqReleaseHandle(machine, id, vessa::kRegionKind);
                DisposeRgn(region);
            }
            auto* world =
                static_cast<GWorldPtr>(fqLookupHandle(machine, offscreenId, vessa::kGraphicsWorldKind));
            fqReleaseHandle(machine, offscreenId, vessa::kGraphicsWorldKind);
            DisposeGWorld(world);
            fqReleaseHandle(machine, windowId, vessa::kWindowKind);
        });
        DisposeWindow(window);
        FlushEventQueue(GetMainEventQueue());
        LayoutTest::TearDown();
    }

    // A new cRegion of the whole stage (in the host's frame), its region disposed of
    // after the test.
    Value wholeStage() {
        roots[kRegion] = qel::fqCreate(machine, Q_CREGION);
        roots[kRegion] = qel::fqSend(
            machine, Q_WITHRECTANGLE, roots[kRegion],
            {makeInteger(0), makeInteger(0), makeInteger(kStageWidth), makeInteger(kStageHeight)});
        regionIds.push_back(qel::fqGetField(machine, roots[kRegion], Q_DATA).payload);
        return roots[kRegion];
    }
    // Shows the selection from start to stop, its outline from left to right over line 0.
    void select(int32_t start, int32_t stop, int32_t code, int32_t left, int32_t right) {
        const std::pair<uint16_t, int32_t> fields[] = {
            {S::Q_SELECTIONSTART, start},
            {S::Q_SELECTIONSTOP, stop},
            {S::Q_SELECTIONOP, code},
            {S::Q_SELECTIONLEFT, left},
            {S::Q_SELECTIONTOP, lines[0].top},
            {S::Q_SELECTIONRIGHT, right},
            {S::Q_SELECTIONBOTTOM, lines[1].top},
        };
        for (const auto& [id, value] : fields)
            setField(roots[kField], id, makeInteger(value));
    }
    // REFRESHSCREENS with the whole stage to show; it answers the document.
    void refresh() {
        Value answer{};
        ASSERT_EQ(run([&] {
                      qel::fqPutField(machine, roots[kRuntime], Q_MASKREGION, wholeStage());
                      answer = qel::fqSend(machine, Q_REFRESHSCREENS, roots[kRuntime]);
                  }),
                  0);
        EXPECT_TRUE(answer.tag == roots[kDocument].tag && answer.payload == roots[kDocument].payload);
    }

    // The glyph boxes the line buffer places, in stage coordinates.
    Area glyphs() const {
        Area area;
        for (const Line& line : lines) {
            int32_t h = kFieldLeft + line.left, measured = 0;
            for (const auto& [offset, length] : line.runs)
                for (int32_t k = offset; k < offset + length; ++k) {
                    const int advance = advanceOf(text.at(size_t(k)));
                    if (advance > 0)
                        area.rects.push_back(box(h, kFieldTop + line.top, h + advance - 1,
                                                 kFieldTop + line.top + line.ascent));
                    h += advance;
                    measured += advance;
                }
            EXPECT_EQ(measured, line.width) << "line at " << line.top;
        }
        return area;
    }

    // True when the window and its presented frame show white, band in blue, the glyph
    // boxes in red over both, and caret inverted over all that.
    ::testing::AssertionResult snapshotShows(const Area& band, const Area& caret) const {
        const Area ink = glyphs();
        auto expected = [&](int h, int v) {
            uint32_t pixel = ink.contains(h, v) ? kRed : band.contains(h, v) ? kBlue : kWhite;
            return caret.contains(h, v) ? pixel ^ 0x00FFFFFFu : pixel;
        };
        std::vector<uint32_t> presented;
        SInt16 width = 0, height = 0;
        if (toolbox::display::ReadPresentedPixels(window, presented, width, height) != noErr ||
            width != kStageWidth || height != kStageHeight)
            return ::testing::AssertionFailure() << "no presented frame of the stage's size";
        int wrong = 0;
        std::string report;
        for (int v = 0; v < kStageHeight; ++v)
            for (int h = 0; h < kStageWidth; ++h) {
                const uint32_t want = expected(h, v);
                const uint32_t shown = GetPortPixel(GetWindowPort(window), SInt16(h), SInt16(v));
                const uint32_t frame = presented[size_t(v) * kStageWidth + h];
                if ((shown != want || frame != want) && ++wrong <= 4)
                    report += " (" + std::to_string(h) + "," + std::to_string(v) + ") " + hexOf(shown) + "/" +
                              hexOf(frame) + " not " + hexOf(want);
            }
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
    }

    std::string text = "aM\rMaa"; // what the field holds; the paste test changes it
    std::vector<Line> lines;
    WindowRef window = nullptr;
    uint32_t windowId = 0, offscreenId = 0;
    std::vector<uint32_t> regionIds;
};

// "M" of the first line selected, painted in blue under its glyph over the line's rows.
TEST_F(StageText, RefreshShowsGlyphsAndSelectionBand) {
    const int32_t left = lines[0].left + advanceOf('a'), right = left + advanceOf('M');
    select(1, 2, 0, left, right);
    refresh();
    EXPECT_TRUE(snapshotShows(
        {{box(kFieldLeft + left, kFieldTop + lines[0].top, kFieldLeft + right, kFieldTop + lines[1].top)}},
        {}));
}

// A caret after "a" in its shown phase inverts the columns either side of it over the
// line's rows; in its hidden phase the line shows as it is.
TEST_F(StageText, RefreshShowsTheCaretInItsShownPhase) {
    const int32_t at = kFieldLeft + lines[0].left + advanceOf('a');
    select(1, 1, -1, at - kFieldLeft, at - kFieldLeft);
    Value shown{};
    ASSERT_EQ(send(S::Q_IDLECARET, roots[kField], {}, &shown), 0);
    ASSERT_TRUE(shown == gqTrue);
    refresh();
    EXPECT_TRUE(
        snapshotShows({}, {{box(at - 1, kFieldTop + lines[0].top, at + 1, kFieldTop + lines[1].top)}}));
    clock.AdvanceTicks(GetCaretTime() + 1);
    ASSERT_EQ(send(S::Q_IDLECARET, roots[kField], {}, &shown), 0);
    ASSERT_TRUE(shown == gqTrue);
    refresh();
    EXPECT_TRUE(snapshotShows({}, {}));
}

// Copy and paste through the natives: the second line's word is hit, selected, read and put
// on the clipboard, read back and inserted at the start; laid out again and drawn, the
// window shows the pasted word's glyph boxes with SELECT's band under them.
TEST_F(StageText, PastedWordShowsOnTheStage) {
    auto integer = [&](uint16_t message, std::initializer_list<Value> arguments) {
        Value result{};
        EXPECT_EQ(send(message, roots[kField], arguments, &result), 0);
        return qel::integerOf(result);
    };
    const int32_t wordStart = integer(S::Q_HITTEXT, {makeInteger(lines[1].left + 2),
                                                     makeInteger(lines[1].top + 5), qel::makeBoolean(false)});
    ASSERT_EQ(wordStart, 3);
    ASSERT_EQ(send(S::Q_SELECT, roots[kField], {makeInteger(wordStart), makeInteger(6)}), 0);
    EXPECT_EQ(integerField(S::Q_SELECTIONLEFT), lines[1].left);
    EXPECT_EQ(integerField(S::Q_SELECTIONRIGHT), lines[1].left + lines[1].width);
    Value word{};
    ASSERT_EQ(
        send(S::Q_GETTEXT, roots[kField],
             {makeInteger(integerField(S::Q_SELECTIONSTART)), makeInteger(integerField(S::Q_SELECTIONSTOP))},
             &word),
        0);
    ASSERT_EQ(textOf(word), "Maa");
    roots[kScratch] = word;
    ASSERT_EQ(send(S::Q_SETCLIPBOARD, roots[kField], {roots[kScratch]}), 0);
    ASSERT_EQ(send(S::Q_GETCLIPBOARD, roots[kField], {}, &word), 0);
    ASSERT_EQ(textOf(word), "Maa");
    roots[kScratch] = word;
    ASSERT_EQ(integer(S::Q_INSERTTEXT, {roots[kScratch], makeInteger(0)}), 3);
    ASSERT_EQ(format(100), 0);
    text = "MaaaM\rMaa";
    lines = linesOf(bufferData(&roots[kField], S::Q_LINEBUFFER));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(send(S::Q_SELECT, roots[kField], {makeInteger(0), makeInteger(3)}), 0);
    setField(roots[kField], S::Q_SELECTIONOP, makeInteger(0));
    const int32_t left = integerField(S::Q_SELECTIONLEFT), right = integerField(S::Q_SELECTIONRIGHT);
    EXPECT_EQ(left, lines[0].left);
    EXPECT_EQ(right, lines[0].left + 32); // "Maa": 16 + 8 + 8
    EXPECT_EQ(integerField(S::Q_SELECTIONBOTTOM), lines[1].top);
    refresh();
    EXPECT_TRUE(snapshotShows(
        {{box(kFieldLeft + left, kFieldTop + lines[0].top, kFieldLeft + right, kFieldTop + lines[1].top)}},
        {}));
}

} // namespace
} // namespace scribl_test
