// The Printing Manager: reference counts, the page rectangle, the scripted dialogs and
// statuses, pages written as PNG and PDF files, and the live form's output file.
#include "../resources/resource_fixture.h"
#include "command_output.h"

#include <toolbox/printing.h>
#include <toolbox/quickdraw.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using toolbox::printing::LiveObjectCount;
using toolbox::printing::ScriptedPrinter;

namespace {

// Each test must release what it creates: the number of live objects is noted at the start and has
// to be the same at the end.
class Printing : public ::testing::Test {
  protected:
    void SetUp() override { live = LiveObjectCount(); }
    void TearDown() override { EXPECT_EQ(LiveObjectCount(), live) << "objects left alive"; }

    // A session with a default page format and print settings.
    void Open() {
        // The session comes first because both default calls need it. They fill in objects that
        // the create calls have already made.
        ASSERT_EQ(PMCreateSession(&session), noErr);
        ASSERT_EQ(PMCreatePageFormat(&format), noErr);
        ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
        ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
        ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
    }
    void Close() {
        // Drops the one reference each create call gave. The members keep their old values, and
        // the next Open overwrites them.
        EXPECT_EQ(PMRelease(format), noErr);
        EXPECT_EQ(PMRelease(settings), noErr);
        EXPECT_EQ(PMRelease(session), noErr);
    }
    // Prints pages pages, page n filled with colours[n - 1] inside a one-inch margin.
    void PrintPages(const std::vector<RGBColor>& colours) {
        // Begin and end calls must nest: document, page, end page, end document. The drawing
        // context can be had only while a page is open.
        ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
        for (const RGBColor& colour : colours) {
            ASSERT_EQ(PMSessionBeginPage(session, format, nullptr), noErr);
            void* context = nullptr;
            ASSERT_EQ(PMSessionGetGraphicsContext(session, nullptr, &context), noErr);
            // The context is a GWorld. Making it the current port sends the colour and the
            // rectangle below to this page.
            SetGWorld(static_cast<GWorldPtr>(context), nullptr);
            RGBForeColor(&colour);
            // Rect lists top, left, bottom, right, here 72, 72, 720, 540. Right and bottom are
            // exclusive, so the last painted pixel is h 539, v 719.
            const Rect margin{72, 72, 792 - 72, 612 - 72};
            PaintRect(&margin);
            ASSERT_EQ(PMSessionEndPage(session), noErr);
        }
        ASSERT_EQ(PMSessionEndDocument(session), noErr);
    }

    int live = 0;
    PMPrintSession session = nullptr;
    PMPageFormat format = nullptr;
    PMPrintSettings settings = nullptr;
};

// An RGB pixel of a PNG file, or 0xFFFFFFFF when it cannot be read.
std::uint32_t PNGPixel(const std::string& path, int h, int v, int* width = nullptr, int* height = nullptr) {
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0xFFFFFFFF;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0xFFFFFFFF;
    if (width) *width = int(image.width);
    if (height) *height = int(image.height);
    // Rows are packed without padding at 3 bytes a pixel. On a 612-wide page, h 100, v 100 starts
    // at byte (100 * 612 + 100) * 3 = 183900.
    const unsigned char* p = &pixels[(std::size_t(v) * image.width + std::size_t(h)) * 3];
    // The colour fills only the low 24 bits, so white is 0xFFFFFF and cannot be confused with the
    // failure value 0xFFFFFFFF.
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

} // namespace

TEST_F(Printing, ReferencesKeepObjectsUntilTheLastRelease) {
    ScriptedPrinter printer;
    ASSERT_EQ(PMCreateSession(&session), noErr);
    PMPrinter current = nullptr;
    ASSERT_EQ(PMSessionGetCurrentPrinter(session, &current), noErr);
    ASSERT_NE(current, nullptr);
    // The printer came from the session without a reference for the caller. This one keeps it
    // alive when the session goes.
    EXPECT_EQ(PMRetain(current), noErr);
    EXPECT_EQ(PMRelease(session), noErr);
    // The printer outlives the session by the caller's reference...
    EXPECT_EQ(PMRelease(current), noErr);
    // ...and then is gone: a stale object is refused.
    EXPECT_EQ(PMRelease(current), kPMInvalidParameter);
    EXPECT_EQ(PMRetain(nullptr), kPMInvalidParameter);
    // Refused calls are recorded too, with "?" where the object's type is unknown.
    EXPECT_EQ(printer.Calls(),
              (std::vector<std::string>{"PMCreateSession", "PMSessionGetCurrentPrinter", "PMRetain PMPrinter",
                                        "PMRelease PMPrintSession", "PMRelease PMPrinter", "PMRelease ?",
                                        "PMRetain ?"}));
}

TEST_F(Printing, PageRectIsThePaperAndPageSetUpMayChangeIt) {
    ScriptedPrinter printer;
    // Answers are used up in order: the first dialog accepts 792 by 612, the second is cancelled
    // and its 100 by 100 ignored, and the third finds none left.
    printer.AnswerPageSetup(true, 792, 612).AnswerPageSetup(false, 100, 100);
    Open();
    PMRect rect;
    ASSERT_EQ(PMGetAdjustedPageRect(format, &rect), noErr);
    EXPECT_EQ((std::vector<double>{rect.top, rect.left, rect.bottom, rect.right}),
              (std::vector<double>{0, 0, 792, 612}));
    Boolean accepted = false;
    ASSERT_EQ(PMSessionPageSetupDialog(session, format, &accepted), noErr);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(PMGetAdjustedPageRect(format, &rect), noErr);
    EXPECT_EQ(rect.right, 792);
    EXPECT_EQ(rect.bottom, 612);
    // A cancelled dialog changes nothing; an unscripted one accepts unchanged.
    ASSERT_EQ(PMSessionPageSetupDialog(session, format, &accepted), noErr);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(PMSessionPageSetupDialog(session, format, &accepted), noErr);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(PMGetAdjustedPageRect(format, &rect), noErr);
    EXPECT_EQ(rect.right, 792);
    // Setting the defaults again undoes the accepted change, so the width returns from 792 to 612.
    ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
    ASSERT_EQ(PMGetAdjustedPageRect(format, &rect), noErr);
    EXPECT_EQ(rect.right, 612);
    Close();
}

TEST_F(Printing, PrintDialogSetsTheRange) {
    struct Case {
        const char* name;
        bool script, accept;
        UInt32 first, last;
        Boolean expectAccepted;
        UInt32 expectFirst, expectLast;
    };
    const Case cases[] = {
        {"unscripted: all pages", false, true, 0, 0, true, 1, kPMPrintAllPages},
        {"pages 2 to 5", true, true, 2, 5, true, 2, 5},
        {"cancelled keeps the settings", true, false, 2, 5, false, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before Open, so no answer carries over from one case to the
        // next.
        ScriptedPrinter printer;
        if (c.script) printer.AnswerPrint(c.accept, c.first, c.last);
        Open();
        // A last page of 3 before the dialog tells the outcomes apart: cancelling leaves 1 to 3,
        // while the unscripted dialog resets it to all pages.
        ASSERT_EQ(PMSetLastPage(settings, 3, false), noErr);
        // Starts as the opposite of the expected answer, so a dialog that stored nothing would
        // fail the check.
        Boolean accepted = !c.expectAccepted;
        ASSERT_EQ(PMSessionPrintDialog(session, settings, format, &accepted), noErr);
        EXPECT_EQ(accepted, c.expectAccepted);
        UInt32 first = 0, last = 0;
        EXPECT_EQ(PMGetFirstPage(settings, &first), noErr);
        EXPECT_EQ(PMGetLastPage(settings, &last), noErr);
        EXPECT_EQ(first, c.expectFirst);
        EXPECT_EQ(last, c.expectLast);
        Close();
    }
}

TEST_F(Printing, InjectedStatusesAnswerTheirOccurrenceOnly) {
    ScriptedPrinter printer;
    // The number picks which call gets the status: 2 means the second validation, so the first and
    // third succeed. Without a number it is the first call, so only the first PMCreatePageFormat
    // fails.
    printer.Inject("PMSessionValidatePageFormat", kPMInvalidPageFormat, 2).Inject("PMCreatePageFormat", -108);
    ASSERT_EQ(PMCreateSession(&session), noErr);
    EXPECT_EQ(PMCreatePageFormat(&format), -108);
    ASSERT_EQ(PMCreatePageFormat(&format), noErr);
    Boolean changed = true;
    EXPECT_EQ(PMSessionValidatePageFormat(session, format, &changed), noErr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(PMSessionValidatePageFormat(session, format, &changed), kPMInvalidPageFormat);
    EXPECT_EQ(PMSessionValidatePageFormat(session, format, &changed), noErr);
    // One release is enough, since the failed create left no object behind.
    EXPECT_EQ(PMRelease(format), noErr);
    EXPECT_EQ(PMRelease(session), noErr);
}

TEST_F(Printing, CallsOutOfOrderAreRefused) {
    ScriptedPrinter printer;
    Open();
    void* context = nullptr;
    EXPECT_EQ(PMSessionBeginPage(session, format, nullptr), kPMOutOfScope);
    EXPECT_EQ(PMSessionEndDocument(session), kPMOutOfScope);
    ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
    EXPECT_EQ(PMSessionBeginDocument(session, settings, format), kPMOutOfScope);
    EXPECT_EQ(PMSessionGetGraphicsContext(session, nullptr, &context), kPMOutOfScope);
    EXPECT_EQ(PMSessionEndPage(session), kPMOutOfScope);
    const PMRect frame{0, 0, 10, 10};
    // A page frame is refused with a different error and opens no page, which is why the next
    // PMSessionBeginPage can succeed.
    EXPECT_EQ(PMSessionBeginPage(session, format, &frame), kPMInvalidParameter);
    ASSERT_EQ(PMSessionBeginPage(session, format, nullptr), noErr);
    EXPECT_EQ(PMSessionBeginPage(session, format, nullptr), kPMOutOfScope);
    // Ending the document ends the open page too.
    EXPECT_EQ(PMSessionEndDocument(session), noErr);
    // The page closed by ending the document counts as printed.
    EXPECT_EQ(printer.PagesPrinted(), 1);
    Close();
}

// The page is a 612 × 792 port, one pixel a point, white; a PNG a page.
TEST_F(Printing, PagesBecomePNGFiles) {
    resource_test::ScratchFolder folder;
    ScriptedPrinter printer;
    // The page number and extension are added to this path, giving page-1.png and page-2.png.
    printer.WritePNGs(folder.PathOf("page"));
    Open();
    // RGBColor channels have 16 bits and the PNG keeps the high byte, so 0xFF00 reads back as
    // 0xFF.
    PrintPages({{0xFF00, 0, 0}, {0, 0, 0xFF00}});
    int width = 0, height = 0;
    EXPECT_EQ(PNGPixel(folder.PathOf("page-1.png"), 100, 100, &width, &height), 0xFF0000u);
    EXPECT_EQ(width, 612);
    EXPECT_EQ(height, 792);
    // One pixel above and left of the margin's corner at 72, 72. The page 2 checks take the
    // opposite corner: 539, 719 is the last blue pixel and 540, 720 is white.
    EXPECT_EQ(PNGPixel(folder.PathOf("page-1.png"), 71, 71), 0xFFFFFFu);
    EXPECT_EQ(PNGPixel(folder.PathOf("page-2.png"), 539, 719), 0x0000FFu);
    EXPECT_EQ(PNGPixel(folder.PathOf("page-2.png"), 540, 720), 0xFFFFFFu);
    Close();
}

TEST_F(Printing, CancelAtAPageSetsTheSessionError) {
    ScriptedPrinter printer;
    printer.CancelAtPage(2);
    Open();
    ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
    std::vector<OSStatus> errors;
    for (int page = 1; page <= 3; ++page) {
        ASSERT_EQ(PMSessionBeginPage(session, format, nullptr), noErr);
        ASSERT_EQ(PMSessionEndPage(session), noErr);
        // Beginning and ending pages still answer noErr after the cancel. Only PMSessionError
        // tells of it, from the end of page 2 on, so a printing loop has to ask after each page.
        errors.push_back(PMSessionError(session));
    }
    EXPECT_EQ(errors, (std::vector<OSStatus>{noErr, kPMCancel, kPMCancel}));
    EXPECT_EQ(PMSessionEndDocument(session), noErr);
    Close();
}

// Live: no dialogs, the job goes to the file OSTREL_PRINT_PDF names, or nowhere at all.
TEST_F(Printing, LiveJobsGoToTheNamedPDF) {
    resource_test::ScratchFolder folder;
    unsetenv("OSTREL_PRINT_PDF");
    Open();
    // Without a file name the document does not begin. The same session can begin one later, once
    // the variable is set.
    EXPECT_EQ(PMSessionBeginDocument(session, settings, format), kPMNoDefaultPrinter);
    std::string path = folder.PathOf("job.pdf");
    setenv("OSTREL_PRINT_PDF", path.c_str(), 1);
    Boolean accepted = false;
    ASSERT_EQ(PMSessionPrintDialog(session, settings, format, &accepted), noErr);
    EXPECT_TRUE(accepted);
    PrintPages({{0, 0xFF00, 0}, {0, 0xFF00, 0}, {0, 0, 0}});
    // Cleared once the job is written, so that later tests do not print to this file.
    unsetenv("OSTREL_PRINT_PDF");
    std::string info = printing_test::CommandOutput({"pdfinfo", path});
    // The spaces are part of the match and must follow pdfinfo's column layout.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    // Page 1 at 72 dpi: green inside the margin, white outside.
    std::string png = folder.PathOf("page");
    // At 72 dpi a pixel is one point, so the page coordinates used for painting apply here too.
    // With -singlefile the output is the given name plus ".png", without a page number.
    printing_test::CommandOutput(
        {"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", path, png});
    EXPECT_EQ(PNGPixel(png + ".png", 300, 400), 0x00FF00u);
    EXPECT_EQ(PNGPixel(png + ".png", 20, 20), 0xFFFFFFu);
    Close();
}
