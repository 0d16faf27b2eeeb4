// SETUPPRINT and PRINT: page counts from the laid-out height, and the lines of a page drawn
// at the page's offset; pictures printed by their items.
#include "layout_fixture.h"

namespace scribl_test {
namespace {

class PrintTest : public LayoutTest {
  protected:
    static constexpr int kFirstItem = 4, kSecondItem = 5;

    int32_t setupPrint(int32_t width, int32_t pageHeight, Value* pages = nullptr) {
        return send(S::Q_SETUPPRINT, roots[kField],
                    {makeInteger(0), makeInteger(0), makeInteger(width), makeInteger(pageHeight)}, pages);
    }
    int32_t print(int32_t page, int32_t x, int32_t y, int32_t pageHeight) {
        return send(
            S::Q_PRINT, roots[kField],
            {makeInteger(page), makeInteger(x), makeInteger(y), makeInteger(0), makeInteger(pageHeight)});
    }
    // Two recording picture items (objects of the harness's module) as the field's items.
    void giveRecordingItems() {
        Value list{};
        ASSERT_EQ(run([&] {
                      roots[kFirstItem] = qel::fqCreate(machine, Q_CRECORDINGITEM);
                      roots[kSecondItem] = qel::fqCreate(machine, Q_CRECORDINGITEM);
                      list = qel::fqSend(machine, Q_PAIROF, qel::fqFetch(machine, Q_OSCRIBLTESTKIT),
                                         {roots[kFirstItem], roots[kSecondItem]});
                  }),
                  0);
        setField(roots[kField], S::Q_ITEMS, list);
    }
    // What the item in root printed since it was made: "h v width height mode context;" each.
    std::string printed(int root) {
        std::string text;
        EXPECT_EQ(run([&] {
                      Value calls = qel::fqGetField(machine, roots[root], Q_PRINTED);
                      if (calls.tag == qel::kTagNone) return;
                      int32_t count = qel::integerOf(qel::fqSend(machine, Q_COUNT, calls));
                      for (int32_t call = 1; call <= count; ++call) {
                          for (int32_t index = 1; index <= 6; ++index) {
                              calls = qel::fqGetField(machine, roots[root], Q_PRINTED);
                              Value row = qel::fqSend(machine, Q_GETAT, calls, {makeInteger(call)});
                              Value value = qel::fqSend(machine, Q_GETAT, row, {makeInteger(index)});
                              text +=
                                  value.tag == qel::kTagNone ? "none" : std::to_string(qel::integerOf(value));
                              text += index < 6 ? " " : ";";
                          }
                      }
                      qel::fqPutField(machine, roots[root], Q_PRINTED, Value{});
                  }),
                  0);
        return text;
    }
};

// Two lines of pictures (code 0: bottom on the baseline; the style's descent and leading
// add 6 below): the first firstHeight + 6 high, the second secondHeight + 6.
FieldPlan twoPictureLines(int16_t firstHeight, int16_t secondHeight) {
    FieldPlan plan;
    plan.text = "*\r*";
    plan.paragraphs = {Paragraph{}, Paragraph{}};
    plan.blocks = {Block{0, 0, {BlockRun{0, ~1, 30, firstHeight, 0}, BlockRun{1, 0}}},
                   Block{2, 1, {BlockRun{2, ~2, 20, secondHeight, 0}, BlockRun{3, 0}}}};
    return plan;
}

// SETUPPRINT lays out for the page height, which moves a line that would straddle a page
// to the next page's top: lines 40 and 250 - page height high end at 250 for both pages.
TEST_F(PrintTest, PagesFromTheLaidOutHeight) {
    struct Case {
        FieldPlan field;
        int32_t pageHeight, dataHeight, pages;
    };
    const Case cases[] = {
        {twoPictureLines(34, 144), 100, 250, 3},
        {twoPictureLines(34, 119), 125, 250, 2},
        {twoPictureLines(34, 144), 250, 190, 1},
        {twoPictureLines(34, 44), 1, 180, 180}, // every line straddles: each moves down by its height
        {noBlocks(""), 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataHeight << " / " << c.pageHeight);
        setUpField(c.field);
        setField(roots[kField], S::Q_SCALEWIDTH, makeInteger(50));
        setField(roots[kField], S::Q_SCALEHEIGHT, makeInteger(50));
        Value pages{};
        ASSERT_EQ(setupPrint(200, c.pageHeight, &pages), 0);
        EXPECT_EQ(integerField(S::Q_DATAHEIGHT), c.dataHeight);
        EXPECT_EQ(pages, makeInteger(c.pages));
        EXPECT_EQ(integerField(S::Q_SCALEWIDTH), 100);
        EXPECT_EQ(integerField(S::Q_SCALEHEIGHT), 100);
    }
}

TEST_F(PrintTest, APageHeightBelowOneIsRefusedBeforeTheScaleChanges) {
    setUpField(twoPictureLines(34, 144));
    setField(roots[kField], S::Q_SCALEWIDTH, makeInteger(50));
    for (int32_t pageHeight : {0, -100}) {
        EXPECT_EQ(setupPrint(200, pageHeight), qel::kRuntimeFailure);
        EXPECT_EQ(integerField(S::Q_SCALEWIDTH), 50);
    }
}

// Laid out without pages, a line from 90 to 110 prints on pages 1 and 2, 90 below and 10
// above the page's y; a line that only touches a band is left out.
TEST_F(PrintTest, LinesPrintOnEveryPageTheyOverlap) {
    setUpField(twoPictureLines(84, 14));
    giveRecordingItems();
    ASSERT_EQ(format(200), 0);
    TextWorld port(300, 300);
    struct Case {
        int32_t page, pageHeight;
        std::string first, second;
    };
    const Case cases[] = {
        {1, 100, "5 7 30 84 -1 none;", "5 97 20 14 -1 none;"},
        {2, 100, "", "5 -3 20 14 -1 none;"},
        {1, 90, "5 7 30 84 -1 none;", ""}, // the second line's top is the band's end
        {2, 90, "", "5 7 20 14 -1 none;"}, // the first line's bottom is the band's start
        {3, 90, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " of " << c.pageHeight);
        ASSERT_EQ(print(c.page, 5, 7, c.pageHeight), 0);
        EXPECT_EQ(printed(kFirstItem), c.first);
        EXPECT_EQ(printed(kSecondItem), c.second);
    }
}

// An item that raises from PRINT leaves no lock and the port as it was.
TEST_F(PrintTest, AnItemsErrorReachesTheCaller) {
    setUpField(twoPictureLines(84, 14));
    giveRecordingItems();
    ASSERT_EQ(format(200), 0);
    ASSERT_EQ(run([&] { qel::fqPutField(machine, roots[kSecondItem], Q_FAILURE, makeInteger(4321)); }), 0);
    TextWorld port(300, 300);
    CGrafPtr before = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&before, &device);
    EXPECT_EQ(print(1, 0, 0, 100), 4321);
    CGrafPtr after = nullptr;
    GetGWorld(&after, &device);
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace scribl_test
