// DRAWCOLUMN and MOUSE2CELLSELECTION through real sends: which cells a clip draws and
// where (a column element recording its text calls), the selection highlight in the
// pixels of an offscreen (a column element drawing real text in synthetic fonts), what
// an error on the way puts back, and which cell a point hits.
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <toolbox/text.h>
#include <vessa/host_kinds.h>

#include "gridle_fixture.h"

namespace gridle_test {
namespace {

constexpr int kVariant = 0, kKit = 1, kColumn = 2, kData = 3, kStage = 4;
constexpr SInt16 kWidth = 200, kHeight = 240;

class Columns : public GridleTest {
  protected:
    void SetUp() override {
        GridleTest::SetUp();
        Rect bounds{0, 0, kHeight, kWidth};
        ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
        GetGWorld(&savedPort, nullptr);
        SetGWorld(world, nullptr);
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&white);
        PaintRect(&bounds);
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        makeScripted(kKit, "cGridleTestKit");
        make(kColumn, G::Q_CTABLECOLUMN);
        describe({{G::Q_COLUMN, 1},
                  {G::Q_ROWWIDTH, 60},
                  {G::Q_ROWHEIGHT, 20},
                  {G::Q_CELLWIDTH, 60},
                  {G::Q_CELLHEIGHT, 20},
                  {G::Q_LINEHEIGHT, 18},
                  {G::Q_SELECTIONSTART, 0},
                  {G::Q_SELECTIONSTOP, 0}});
        setField(kColumn, G::Q_ORIENTATION, value(gqTrue));
    }
    void TearDown() override {
        SetGWorld(savedPort, nullptr);
        if (worldId != 0) run([&] { fqReleaseHandle(machine, worldId, vessa::kGraphicsWorldKind); });
        DisposeGWorld(world);
        UseSyntheticFonts(false);
        GridleTest::TearDown();
    }

    void describe(std::initializer_list<std::pair<uint16_t, int32_t>> fields) {
        for (const auto& [id, n] : fields)
            setField(kColumn, id, integer(n));
    }
    // The table in kVariant, read from UTF-8 lines, and the descriptor's VARIANT.
    void rows(const std::string& lines) {
        make(kVariant, G::Q_CTABLEVARIANT);
        LentBytes& lent = lend(lines);
        ASSERT_EQ(
            send(kVariant, G::Q_PARSE, {value(lent.pointer()), integer(static_cast<int32_t>(lines.size()))})
                .code,
            0);
        setField(kColumn, G::Q_VARIANT, rooted(kVariant));
    }
    // n rows "r1" to "rn".
    void numberedRows(int n) {
        std::string lines;
        for (int row = 1; row <= n; ++row)
            lines += "r" + std::to_string(row) + "\n";
        rows(lines);
    }
    void recordingElement(int32_t x, int32_t y) {
        makeScripted(kData, "cRecordingData");
        setField(kData, G::Q_X, integer(x));
        setField(kData, G::Q_Y, integer(y));
        for (uint16_t id : {G::Q_SELECTIONRED, G::Q_SELECTIONGREEN, G::Q_SELECTIONBLUE})
            setField(kData, id, integer(0));
        setField(kData, G::Q_SELECTIONOP, integer(100));
        setField(kData, G::Q_SHOWN, value(gqTrue));
    }
    // A column element drawing real text into the world, at x, y.
    void drawingElement(int32_t x, int32_t y, const char* scriptClass = nullptr) {
        UseSyntheticFonts(true);
        ASSERT_EQ(run([&] { worldId = fqRegisterHandle(machine, vessa::kGraphicsWorldKind, world); }), 0);
        makeScripted(kStage, "cGridStage");
        setField(kStage, host(Q_OFFSCREEN), value(qel::makeValue(qel::kTagPointer, worldId)));
        if (scriptClass != nullptr)
            makeScripted(kData, scriptClass);
        else
            make(kData, G::Q_CDATA);
        ASSERT_EQ(send(kKit, host(Q_SETUPDATA), {rooted(kData), rooted(kStage)}).code, 0);
        setField(kData, G::Q_X, integer(x));
        setField(kData, G::Q_Y, integer(y));
    }
    Outcome draw() {
        return send(kData, G::Q_DRAWCOLUMN,
                    {integer(0), integer(0), integer(0), integer(0), rooted(kColumn)});
    }
    void clipTo(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
        ScopedRgn clip;
        SetRectRgn(clip, left, top, right, bottom);
        SetClip(clip);
    }
    Rect clipBounds() {
        ScopedRgn clip;
        GetClip(clip);
        Rect bounds{};
        GetRegionBounds(clip, &bounds);
        return bounds;
    }
    uint32_t pixel(int h, int v) const {
        return GetPortPixel(world, static_cast<SInt16>(h), static_cast<SInt16>(v));
    }
    // Pixels of the box (left, top, right, bottom) that are not white.
    int inkIn(int left, int top, int right, int bottom) const {
        int ink = 0;
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h)
                ink += (pixel(h, v) & 0xFFFFFF) != 0xFFFFFF;
        return ink;
    }
    std::vector<std::string> drawCalls() {
        std::vector<std::string> draws;
        for (const std::string& call : texts(kData, host(Q_CALLS)))
            if (call.rfind("DRAW", 0) == 0) draws.push_back(call);
        return draws;
    }

    GWorldPtr world = nullptr;
    CGrafPtr savedPort = nullptr;
    uint32_t worldId = 0;
};

TEST_F(Columns, AClipBelowTheOriginDrawsFromTheRowBeforeIt) {
    numberedRows(50);
    recordingElement(10, 0);
    clipTo(0, 100, kWidth, 200); // rows 6 to 10 at 20 pixels a row
    ASSERT_EQ(draw().code, 0);
    EXPECT_EQ(field(kData, G::Q_DRAWNFROM), qel::makeInteger(4));
    EXPECT_EQ(field(kData, G::Q_DRAWNTO), qel::makeInteger(4 + 5 + 2));
    std::vector<std::string> calls = texts(kData, host(Q_CALLS));
    ASSERT_GE(calls.size(), 5u);
    // Each cell: its text, laid out in a box one line high plus one, erased and drawn there.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{"TEXT r4", "UNFORMAT", "FORMAT 60 20", "ERASE 10 60 60 20",
                                        "DRAW 10,60 10 60 60 20"}));
    std::vector<std::string> draws = drawCalls();
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(draws.back(), "DRAW 10,200 10 200 60 20");
    // Y is back where it was; the clip too.
    EXPECT_EQ(field(kData, G::Q_Y), qel::makeInteger(0));
    Rect clip = clipBounds();
    EXPECT_EQ((std::vector<int>{clip.left, clip.top, clip.right, clip.bottom}),
              (std::vector<int>{0, 100, kWidth, 200}));
}

TEST_F(Columns, TextBoxesAndPlacesInBothOrientations) {
    struct Case {
        bool downwards;
        int32_t cellHeight, lineHeight;
        int32_t last;
        std::vector<std::string> draws;
    } cases[] = {
        // Downwards: cells every row height below the origin; the clip spans 12 rows.
        {true, 20, 18, 3, {"DRAW 5,7 5 7 60 20", "DRAW 5,27 5 27 60 20", "DRAW 5,47 5 47 60 20"}},
        // A cell lower than a line gets a text box one line high plus one.
        {true, 10, 18, 3, {"DRAW 5,7 5 7 60 19", "DRAW 5,27 5 27 60 19", "DRAW 5,47 5 47 60 19"}},
        // Across: cells every row width to the right, X moved instead of Y.
        {false, 20, 18, 3, {"DRAW 5,7 5 7 60 20", "DRAW 65,7 65 7 60 20", "DRAW 125,7 125 7 60 20"}},
    };
    for (const Case& c : cases) {
        numberedRows(3);
        recordingElement(5, 7);
        setField(kColumn, G::Q_ORIENTATION, value(c.downwards ? gqTrue : gqFalse));
        describe({{G::Q_CELLHEIGHT, c.cellHeight}, {G::Q_LINEHEIGHT, c.lineHeight}});
        ASSERT_EQ(draw().code, 0);
        EXPECT_EQ(field(kData, G::Q_DRAWNFROM), qel::makeInteger(1));
        EXPECT_EQ(field(kData, G::Q_DRAWNTO), qel::makeInteger(c.last));
        EXPECT_EQ(drawCalls(), c.draws) << c.downwards << " " << c.cellHeight;
        EXPECT_EQ(field(kData, G::Q_X), qel::makeInteger(5));
        EXPECT_EQ(field(kData, G::Q_Y), qel::makeInteger(7));
    }
}

TEST_F(Columns, NothingIsDrawnWithoutRowsOrColumn) {
    struct Case {
        const char* what;
        std::string lines;
        int32_t column;
    } cases[] = {
        {"no rows", "", 1},
        {"a column beyond the table's", "a\tb\n", 3},
    };
    for (const Case& c : cases) {
        rows(c.lines);
        recordingElement(0, 0);
        setField(kData, G::Q_DRAWNFROM, integer(77));
        setField(kData, G::Q_DRAWNTO, integer(78));
        describe({{G::Q_COLUMN, c.column}});
        ASSERT_EQ(draw().code, 0) << c.what;
        EXPECT_EQ(field(kData, G::Q_DRAWNFROM), qel::makeInteger(77)) << c.what;
        EXPECT_EQ(field(kData, G::Q_DRAWNTO), qel::makeInteger(78)) << c.what;
        EXPECT_TRUE(texts(kData, host(Q_CALLS)).empty()) << c.what;
    }
}

TEST_F(Columns, ARowStepBelowOneIsRefusedBeforeAnythingChanges) {
    for (bool downwards : {true, false}) {
        numberedRows(3);
        recordingElement(0, 0);
        setField(kColumn, G::Q_ORIENTATION, value(downwards ? gqTrue : gqFalse));
        describe({{downwards ? G::Q_ROWHEIGHT : G::Q_ROWWIDTH, 0}});
        clipTo(0, 0, 50, 50);
        EXPECT_EQ(draw().code, qel::kRuntimeFailure);
        EXPECT_EQ(field(kData, G::Q_DRAWNFROM), gqVoid);
        EXPECT_TRUE(texts(kData, host(Q_CALLS)).empty());
        EXPECT_EQ(clipBounds().right, 50);
        describe({{G::Q_ROWHEIGHT, 20}, {G::Q_ROWWIDTH, 60}});
    }
}

TEST_F(Columns, AnErrorWhileDrawingPutsPortAndElementBack) {
    numberedRows(6);
    recordingElement(3, 4);
    setField(kData, host(Q_FAILAT), text("DRAW 3,44 3 44 60 20"));
    setField(kData, host(Q_FAILCODE), integer(3131));
    setField(kData, G::Q_SELECTIONOP, integer(40));
    describe({{G::Q_SELECTIONSTART, 1}, {G::Q_SELECTIONSTOP, 6}});
    clipTo(1, 2, 150, 160);
    RGBColor fore{0x1111, 0x2222, 0x3333}, op{0x4444, 0x5555, 0x6666};
    RGBForeColor(&fore);
    OpColor(&op);
    PenMode(srcXor);
    EXPECT_EQ(draw().code, 3131);
    std::vector<std::string> calls = texts(kData, host(Q_CALLS));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "DRAW 3,44 3 44 60 20");
    EXPECT_EQ(field(kData, G::Q_Y), qel::makeInteger(4));
    EXPECT_EQ(field(kData, G::Q_X), qel::makeInteger(3));
    Rect clip = clipBounds();
    EXPECT_EQ((std::vector<int>{clip.left, clip.top, clip.right, clip.bottom}),
              (std::vector<int>{1, 2, 150, 160}));
    RGBColor foreNow{}, opNow{};
    GetForeColor(&foreNow);
    GetPortOpColor(world, &opNow);
    EXPECT_EQ((std::vector<int>{foreNow.red, foreNow.green, foreNow.blue}),
              (std::vector<int>{0x1111, 0x2222, 0x3333}));
    EXPECT_EQ((std::vector<int>{opNow.red, opNow.green, opNow.blue}),
              (std::vector<int>{0x4444, 0x5555, 0x6666}));
    EXPECT_EQ(GetPortPenMode(world), srcXor);
}

TEST_F(Columns, ARaisingDrawTextOfRealTextLeavesPortAndElementAsBefore) {
    numberedRows(4);
    drawingElement(10, 5, "cFailingData");
    setField(kData, host(Q_FAILCODE), integer(2727));
    clipTo(0, 0, kWidth, kHeight);
    EXPECT_EQ(draw().code, 2727);
    EXPECT_EQ(field(kData, G::Q_Y), qel::makeInteger(5));
    EXPECT_EQ(clipBounds().bottom, kHeight);
    EXPECT_EQ(GetPortPenMode(world), patCopy);
}

// Rows 2 and 3 of ten selected; a cell's box is 60 by 20 from (10, 0) downwards.
TEST_F(Columns, TheSelectionIsPaintedBlendedInvertedOrNotAtAll) {
    const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
    // The last pixel of each cell's box lies beyond its short text: the background.
    auto background = [&](int row) { return pixel(68, row * 20 - 2) & 0xFFFFFF; };
    // Inside the first glyph's box: from the line's top to its baseline, one pixel in from
    // the cell's left.
    auto glyph = [&](int row) { return pixel(12, (row - 1) * 20 + 8) & 0xFFFFFF; };
    struct Case {
        int32_t op;
        uint32_t selected; // the background of rows 2 and 3
        uint32_t selectedGlyph;
    } cases[] = {
        {0, 0x0000FF, kBlack},
        {50, 0x8080FF, kBlack}, // 65536 - 50 * 65536 / 100 = 32768: half blue, half white
        {-1, kBlack, kWhite},   // inverted after the text: white text on black
        {100, kWhite, kBlack},
    };
    for (const Case& c : cases) {
        numberedRows(10);
        drawingElement(10, 0);
        setField(kData, G::Q_SELECTIONOP, integer(c.op));
        setField(kData, G::Q_SELECTIONBLUE, integer(255));
        describe({{G::Q_SELECTIONSTART, 2}, {G::Q_SELECTIONSTOP, 3}});
        Rect bounds{0, 0, kHeight, kWidth};
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
        RGBForeColor(&white);
        PaintRect(&bounds);
        RGBForeColor(&black);
        clipTo(0, 0, kWidth, kHeight);
        ASSERT_EQ(draw().code, 0) << c.op;
        for (int row : {1, 4, 5})
            EXPECT_EQ(background(row), kWhite) << "op " << c.op << " row " << row;
        for (int row : {2, 3}) {
            uint32_t seen = background(row);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(seen >> shift & 0xFF), int(c.selected >> shift & 0xFF), 1)
                    << "op " << c.op << " row " << row;
            EXPECT_EQ(glyph(row), c.selectedGlyph) << "op " << c.op << " row " << row;
        }
        EXPECT_EQ(glyph(1), kBlack) << c.op;
        // Nothing left of the column, right of it, or below its ten rows.
        EXPECT_EQ(inkIn(0, 0, 10, kHeight), 0) << c.op;
        EXPECT_EQ(inkIn(70, 0, kWidth, kHeight), 0) << c.op;
        EXPECT_EQ(inkIn(0, 200, kWidth, kHeight), 0) << c.op;
        setField(kData, G::Q_DRAWNFROM, value(gqVoid));
    }
}

TEST_F(Columns, TextStaysInItsCell) {
    rows("MMMMMMMMMMMM MMMMMMMMMMMM MMMMMMMMMMMM MMMMMMMMMMMM\n.\n");
    drawingElement(10, 0);
    clipTo(0, 0, kWidth, kHeight);
    ASSERT_EQ(draw().code, 0);
    EXPECT_GT(inkIn(10, 0, 70, 20), 0);
    EXPECT_EQ(inkIn(70, 0, kWidth, kHeight), 0);
    // Row 2's cell holds a dot at its left top; the long text's further lines never reach it.
    EXPECT_EQ(inkIn(30, 20, 70, 40), 0);
}

TEST_F(Columns, TheDrawnCellUnderAPoint) {
    numberedRows(5);
    recordingElement(10, 0);
    setField(kData, G::Q_DRAWNFROM, integer(1));
    setField(kData, G::Q_DRAWNTO, integer(5));
    struct Case {
        const char* what;
        int32_t x, y;
        bool downwards;
        int32_t row;
    } cases[] = {
        {"inside the first cell", 15, 5, true, 1},
        {"inside the third", 69, 59, true, 3},
        {"the bottom edge belongs to the next cell", 15, 20, true, 2},
        {"the last cell's bottom edge", 15, 100, true, 0},
        {"the right edge", 70, 5, true, 0},
        {"left of the column", 9, 5, true, 0},
        {"across: inside the second", 75, 5, false, 2},
        {"across: the right edge belongs to the next cell", 70, 5, false, 2},
        {"across: the last cell's right edge", 310, 5, false, 0},
        {"across: the bottom edge", 15, 20, false, 0},
    };
    for (const Case& c : cases) {
        setField(kColumn, G::Q_ORIENTATION, value(c.downwards ? gqTrue : gqFalse));
        Outcome hit = send(kData, G::Q_MOUSE2CELLSELECTION, {integer(c.x), integer(c.y), rooted(kColumn)});
        EXPECT_EQ(hit.code, 0) << c.what;
        EXPECT_EQ(hit.answer, qel::makeInteger(c.row)) << c.what;
    }
    setField(kColumn, G::Q_ORIENTATION, value(gqTrue));
    // A hidden element answers -1 wherever the point is.
    setField(kData, G::Q_SHOWN, value(gqFalse));
    EXPECT_EQ(send(kData, G::Q_MOUSE2CELLSELECTION, {integer(15), integer(5), rooted(kColumn)}).answer,
              qel::makeInteger(-1));
    setField(kData, G::Q_SHOWN, value(gqTrue));
    // A table without rows has no cell anywhere.
    rows("");
    EXPECT_EQ(send(kData, G::Q_MOUSE2CELLSELECTION, {integer(15), integer(5), rooted(kColumn)}).answer,
              qel::makeInteger(0));
}

} // namespace
} // namespace gridle_test
