// A text field printed through oPrinter on the scripted printer into a PDF: a field two and
// a half pages high gives three pages, with ink where each page's lines fall.
//
// The paper is 612 × 792 points with one-inch margins: the page is 468 × 648 at (72, 72).
// Synthetic 16-point glyphs are boxes from the line's top to its baseline (12 down).
#include <toolbox/printing.h>

#include <cstdio>

#include "../../../toolbox/printing/command_output.h"
#include "layout_fixture.h"
#include "scratch_folder.h"

namespace scribl_test {
namespace {

constexpr int kMargin = 72, kPageHeight = 648, kLineHeight = 18;

class PrintPdfTest : public LayoutTest {
  protected:
    static constexpr int kPrinter = 4, kPrintable = 5;
};

// One page of the PDF as a 72-dpi PPM; the colour of pixel (h, v), or -1 outside it.
struct PageImage {
    std::string ppm;
    int width = 0, height = 0, offset = 0;
    PageImage(const std::string& pdf, int page) {
        ppm = printing_test::CommandOutput(
            {"pdftoppm", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), pdf});
        int maximum = 0;
        if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &offset) != 3)
            width = height = 0;
    }
    long pixel(int h, int v) const {
        if (h < 0 || v < 0 || h >= width || v >= height) return -1;
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + offset + 1 + (v * width + h) * 3);
        return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
    }
};

TEST_F(PrintPdfTest, ATwoAndAHalfPageFieldPrintsThreePages) {
    // 90 lines of "aaaa": 1620 points, 2.5 pages of 648.
    std::string text;
    for (int line = 0; line < 90; ++line)
        text += line + 1 < 90 ? "aaaa\r" : "aaaa";
    setUpField(plain(text));
    harness::ScratchFolder folder;
    const std::string pdf = folder.pathOf("field.pdf");
    toolbox::printing::ScriptedPrinter printer;
    printer.WritePDF(pdf);
    const Value setup = fetch(S::Q_SETUPPRINT), print = fetch(S::Q_PRINT);
    ASSERT_EQ(run([&] {
                  roots[kPrinter] = qel::fqCreate(machine, Q_CPRINTER);
                  qel::fqSend(machine, Q_INITIALIZE, roots[kPrinter]);
                  roots[kPrintable] = qel::fqCreate(machine, Q_CTEXTPRINTABLE);
                  qel::fqPutField(machine, roots[kPrintable], Q_FIELD, roots[kField]);
                  qel::fqPutField(machine, roots[kPrintable], Q_FIELDSETUP, setup);
                  qel::fqPutField(machine, roots[kPrintable], Q_FIELDPRINT, print);
                  qel::fqSend(machine, Q_PRINT, roots[kPrinter], {roots[kPrintable], roots[kPrintable]});
                  qel::fqSend(machine, Q_TERMINATE, roots[kPrinter]);
              }),
              0);
    EXPECT_EQ(printer.PagesPrinted(), 3);
    std::string info = printing_test::CommandOutput({"pdfinfo", pdf});
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;

    // Laid out for the page, a line that would reach the page's end starts the next page:
    // 35 lines a page, the last 20 on page 3.
    struct Probe {
        int page;
        int line; // on that page, from 0
        bool ink;
    };
    const Probe probes[] = {
        {1, 0, true},  {1, 34, true}, {1, 35, false}, {2, 0, true},
        {2, 34, true}, {3, 0, true},  {3, 19, true},  {3, 20, false},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << "page " << probe.page << " line " << probe.line);
        PageImage image(pdf, probe.page);
        ASSERT_EQ(image.width, 612);
        int v = kMargin + probe.line * kLineHeight + 6; // inside the glyphs' boxes
        EXPECT_EQ(image.pixel(kMargin + 3, v) != 0xFFFFFF, probe.ink);
        EXPECT_EQ(image.pixel(kMargin + 3, v + 9), 0xFFFFFF) << "below the baseline";
    }
    // Nothing past the page's band: the margin below the last line of page 1 is clear.
    PageImage first(pdf, 1);
    EXPECT_EQ(first.pixel(kMargin + 3, kMargin + kPageHeight + 6), 0xFFFFFF);
}

} // namespace
} // namespace scribl_test
