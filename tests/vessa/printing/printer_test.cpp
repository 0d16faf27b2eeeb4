// oPrinter's natives on the scripted printer: what the notifier and the printable are sent
// and which Printing Manager calls are made, interleaved in one record, for a cancelled
// dialog, page set-ups, page ranges and counts, an error on a page, an invalid page
// format, a cancelled job, statuses, and the record's life; and a printed PDF.
#include <toolbox/printing.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../../toolbox/printing/command_output.h"
#include "host_stub.h"
#include "native_test.h"
#include "scratch_folder.h"

namespace {

using qel::Value;
using toolbox::printing::LiveObjectCount;
using toolbox::printing::ScriptedPrinter;
using Lines = std::vector<std::string>;

// The Printing Manager calls that show the shape of a job (the rest are in every job).
bool IsJobCall(const std::string& line) {
    static const char* const kShown[] = {"PMSessionBeginDocument", "PMSessionEndDocument", "PMSessionEndPage",
                                         "PMSessionPrintDialog", "PMSessionPageSetupDialog"};
    return std::any_of(std::begin(kShown), std::end(kShown),
                       [&](const char* name) { return line == name; }) ||
           line.rfind("PMRelease", 0) == 0;
}

class Printer : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        live = LiveObjectCount();
        printer.OnCall([this](const std::string& line) {
            takeRecorded();
            merged.push_back(line);
        });
        // roots[0]: the printer; roots[1]: notifier and printable in one.
        roots[0] = create(Q_CPRINTER);
        EXPECT_EQ(raised(Q_INITIALIZE, roots[0]), 0);
        roots[1] = create(Q_CTESTPRINTABLE);
        setField(roots[1], Q_FAILPAGE, integer(-1));
        setPages(2);
    }
    void TearDown() override {
        EXPECT_EQ(raised(Q_TERMINATE, roots[0]), 0);
        EXPECT_EQ(LiveObjectCount(), live) << "Printing Manager objects left";
        NativeTest::TearDown();
    }
    void setPages(int32_t pages) { setField(roots[1], Q_PAGES, integer(pages)); }

    // Sends PRINT (or PAGESETUP); answers the code raised, records in `merged`.
    int32_t print() {
        startRecord();
        int32_t code = raised(Q_PRINT, roots[0], {roots[1], roots[1]});
        takeRecorded();
        return code;
    }
    int32_t pageSetUp() {
        startRecord();
        int32_t code = raised(Q_PAGESETUP, roots[0], {roots[1]});
        takeRecorded();
        return code;
    }
    // The qel entries and the job's Printing Manager calls, in order.
    Lines shape() const {
        Lines lines;
        for (const std::string& line : merged)
            if (line.rfind("PM", 0) != 0 || IsJobCall(line)) lines.push_back(line);
        return lines;
    }
    // Only the printable's and the notifier's entries.
    Lines sent() const {
        Lines lines;
        for (const std::string& line : merged)
            if (line.rfind("PM", 0) != 0) lines.push_back(line);
        return lines;
    }

    ScriptedPrinter printer;
    Lines merged;
    int live = 0;

  private:
    void startRecord() {
        merged.clear();
        setField(roots[1], Q_LOG, gqVoid);
        seen = 0;
    }
    // Moves the printable's new LOG entries into `merged` (reads only: no allocation).
    void takeRecorded() {
        Value log = qel::fqGetField(machine, roots[1], Q_LOG);
        std::string text = log.tag == qel::kTagNone ? "" : textOf(log);
        std::vector<std::string> entries;
        std::stringstream stream(text);
        for (std::string entry; std::getline(stream, entry, ';');)
            entries.push_back(entry);
        for (std::size_t index = seen; index < entries.size(); ++index)
            merged.push_back(entries[index]);
        seen = entries.size();
    }
    std::size_t seen = 0;
};

const Lines kDrops = {"PMRelease PMPageFormat", "PMRelease PMPrintSettings", "PMRelease PMPrinter",
                      "PMRelease PMPrintSession"};

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST_F(Printer, CancelledDialogSendsOnlySetUpAndEmptiesTheRecord) {
    printer.AnswerPrint(false);
    EXPECT_EQ(print(), 0);
    EXPECT_EQ(shape(),
              join({{"SETUPPRINT 72 72 468 648", "before", "PMSessionPrintDialog", "after"}, kDrops}));
    EXPECT_EQ(LiveObjectCount(), live);
}

TEST_F(Printer, PageSetUpIsUsedByOnePrintOnly) {
    printer.AnswerPageSetup(true, 792, 612);
    EXPECT_EQ(pageSetUp(), 0);
    EXPECT_EQ(shape(), (Lines{"before", "PMSessionPageSetupDialog", "after"}));
    // The record keeps session, printer and the chosen format.
    EXPECT_EQ(LiveObjectCount(), live + 3);
    setPages(1);
    EXPECT_EQ(print(), 0);
    EXPECT_EQ(sent(), (Lines{"SETUPPRINT 72 72 648 468", "before", "PRINT 1 72 72 648 468", "after"}));
    EXPECT_EQ(print(), 0);
    EXPECT_EQ(sent(), (Lines{"SETUPPRINT 72 72 468 648", "before", "PRINT 1 72 72 468 648", "after"}));
}

TEST_F(Printer, CancelledPageSetUpKeepsNothing) {
    printer.AnswerPageSetup(false, 792, 612);
    EXPECT_EQ(pageSetUp(), 0);
    EXPECT_EQ(shape(), join({{"before", "PMSessionPageSetupDialog", "after", "PMRelease PMPageFormat",
                              "PMRelease PMPrinter", "PMRelease PMPrintSession"}}));
    EXPECT_EQ(LiveObjectCount(), live);
}

// Pages are SETUPPRINT's answer as a signed 16-bit number; none (or a negative count) prints
// page 0 once; the dialog's range is cut to the count.
TEST_F(Printer, PagesFollowTheCountAndTheRange) {
    struct Case {
        const char* name;
        int32_t pages;
        UInt32 first, last;
        Lines printed;
    };
    const Case cases[] = {
        {"all of 3", 3, 1, kPMPrintAllPages, {"PRINT 1", "PRINT 2", "PRINT 3"}},
        {"2 to 10 of 3", 3, 2, 10, {"PRINT 2", "PRINT 3"}},
        {"5 to 9 of 3", 3, 5, 9, {"PRINT 3"}},
        {"none", 0, 1, kPMPrintAllPages, {"PRINT 0"}},
        {"minus one", -1, 1, kPMPrintAllPages, {"PRINT 0"}},
        {"low 16 bits 0xFFFF", 0x1FFFF, 2, 4, {"PRINT 0"}},
        {"low 16 bits 2", 0x10002, 1, kPMPrintAllPages, {"PRINT 1", "PRINT 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPages(c.pages);
        printer.AnswerPrint(true, c.first, c.last);
        EXPECT_EQ(print(), 0);
        Lines printed;
        for (const std::string& line : sent())
            if (line.rfind("PRINT ", 0) == 0) printed.push_back(line.substr(0, line.find(' ', 6)));
        EXPECT_EQ(printed, c.printed);
    }
}

// The error path: notifier closed, page ended, CLEANUPPRINT with the record, document
// ended, references dropped, port restored, and the code reaches the caller.
TEST_F(Printer, AnErrorOnPageThreeTakesTheErrorPath) {
    setPages(5);
    setField(roots[1], Q_FAILPAGE, integer(3));
    setField(roots[1], Q_FAILCODE, integer(-4242));
    Value data = field(roots[0], Q_DATA);
    harness::CurrentWorld saved(4, 4);
    EXPECT_EQ(print(), -4242);
    EXPECT_EQ(shape(), join({{"SETUPPRINT 72 72 468 648", "before", "PMSessionPrintDialog",
                              "PMSessionBeginDocument", "PRINT 1 72 72 468 648", "PMSessionEndPage",
                              "PRINT 2 72 72 468 648", "PMSessionEndPage", "PRINT 3 72 72 468 648", "after",
                              "PMSessionEndPage", "CLEANUPPRINT", "PMSessionEndDocument"},
                             kDrops}));
    Value record = field(roots[1], Q_CLEANUPRECORD);
    EXPECT_EQ(record.tag, qel::kTagPointer);
    EXPECT_EQ(record.payload, data.payload);
    EXPECT_EQ(CurrentPort(), saved.get());
    EXPECT_EQ(LiveObjectCount(), live);
}

// An answer of SETUPPRINT that is no INTEGER fails before any dialog: only CLEANUPPRINT.
TEST_F(Printer, ASetUpAnswerThatIsNoIntegerFails) {
    setField(roots[1], Q_PAGES, gqTrue);
    EXPECT_EQ(print(), qel::kRuntimeFailure);
    EXPECT_EQ(shape(), join({{"SETUPPRINT 72 72 468 648", "CLEANUPPRINT"}, kDrops}));
}

// Only the invalid-page-format status replaces the held format; any other status of that
// first check leaves it to the second.
TEST_F(Printer, OnlyAnInvalidHeldFormatIsReplaced) {
    struct Case {
        const char* name;
        OSStatus status;
        const char* setUp;
    };
    const Case cases[] = {
        {"invalid page format", kPMInvalidPageFormat, "SETUPPRINT 72 72 468 648"},
        {"another status", -50, "SETUPPRINT 72 72 648 468"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrinter scripted;
        scripted.AnswerPageSetup(true, 792, 612).Inject("PMSessionValidatePageFormat", c.status, 2);
        EXPECT_EQ(raised(Q_PAGESETUP, roots[0], {roots[1]}), 0);
        setField(roots[1], Q_LOG, gqVoid);
        EXPECT_EQ(raised(Q_PRINT, roots[0], {roots[1], roots[1]}), 0);
        std::string log = textOf(field(roots[1], Q_LOG));
        EXPECT_EQ(log.substr(0, log.find(';')), c.setUp);
        Lines calls = scripted.Calls();
        auto released = std::find(calls.begin(), calls.end(), "PMRelease PMPageFormat");
        bool replaced =
            released != calls.end() && released + 1 != calls.end() && released[1] == "PMCreatePageFormat";
        EXPECT_EQ(replaced, c.status == kPMInvalidPageFormat);
    }
}

TEST_F(Printer, ACancelledJobStopsTheLoopAndEndsTheDocument) {
    setPages(4);
    printer.CancelAtPage(2);
    EXPECT_EQ(print(), 0);
    EXPECT_EQ(shape(), join({{"SETUPPRINT 72 72 468 648", "before", "PMSessionPrintDialog",
                              "PMSessionBeginDocument", "PRINT 1 72 72 468 648", "PMSessionEndPage",
                              "PRINT 2 72 72 468 648", "PMSessionEndPage", "PMSessionEndDocument", "after"},
                             kDrops}));
}

// Statuses are raised as 16-bit numbers by PAGESETUP and whole by PRINT; a failing end of
// the document is raised too.
TEST_F(Printer, StatusesAreRaised) {
    struct Case {
        const char* name;
        const char* function;
        OSStatus status;
        bool pageSetUp;
        int32_t raised;
    };
    const Case cases[] = {
        {"PAGESETUP: low 16 bits", "PMCreateSession", 0x1FFCE, true, -50},
        {"PAGESETUP: 0x10000 is no error", "PMSessionSetError", 0x10000, true, 0},
        {"PRINT: all 32 bits", "PMCreateSession", 0x1FFCE, false, 0x1FFCE},
        {"PRINT: end of document", "PMSessionEndDocument", -30870, false, -30870},
        {"PRINT: print settings", "PMSessionValidatePrintSettings", -27, false, -27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record: nothing held from the case before.
        EXPECT_EQ(raised(Q_TERMINATE, roots[0]), 0);
        EXPECT_EQ(raised(Q_INITIALIZE, roots[0]), 0);
        ScriptedPrinter scripted;
        scripted.Inject(c.function, c.status);
        int32_t code = c.pageSetUp ? raised(Q_PAGESETUP, roots[0], {roots[1]})
                                   : raised(Q_PRINT, roots[0], {roots[1], roots[1]});
        EXPECT_EQ(code, c.raised);
    }
}

TEST_F(Printer, TheRecordLivesFromInitializeToTerminate) {
    EXPECT_EQ(field(roots[0], Q_DATA).tag, qel::kTagPointer);
    EXPECT_EQ(raised(Q_TERMINATE, roots[0]), 0);
    EXPECT_EQ(field(roots[0], Q_DATA).tag, qel::kTagNone);
    EXPECT_EQ(raised(Q_TERMINATE, roots[0]), 0);
    EXPECT_EQ(raised(Q_VALIDATE, roots[0]), 0);
    // Without a record, or with a forged one, the dialogs fail.
    EXPECT_EQ(raised(Q_PAGESETUP, roots[0], {roots[1]}), qel::kRuntimeFailure);
    EXPECT_EQ(raised(Q_PRINT, roots[0], {roots[1], roots[1]}), qel::kRuntimeFailure);
    EXPECT_EQ(textOf(field(roots[1], Q_LOG)), "CLEANUPPRINT;");
    EXPECT_EQ(field(roots[1], Q_CLEANUPRECORD).payload, 0u);
    setField(roots[0], Q_DATA, qel::makeValue(qel::kTagPointer, 0x7777));
    EXPECT_EQ(raised(Q_PAGESETUP, roots[0], {roots[1]}), qel::kRuntimeFailure);
    EXPECT_EQ(raised(Q_TERMINATE, roots[0]), qel::kRuntimeFailure);
    setField(roots[0], Q_DATA, gqVoid);
    // The host module's own printer object works the same.
    EXPECT_EQ(run([&] { roots[4] = qel::fqFetch(machine, Q_OPRINTER); }), 0);
    EXPECT_EQ(field(roots[4], Q_DATA).tag, qel::kTagNone);
    EXPECT_EQ(raised(Q_INITIALIZE, roots[4]), 0);
    EXPECT_EQ(field(roots[4], Q_DATA).tag, qel::kTagPointer);
    EXPECT_EQ(raised(Q_PAGESETUP, roots[4], {roots[1]}), 0);
    EXPECT_EQ(raised(Q_TERMINATE, roots[4]), 0);
    EXPECT_EQ(raised(Q_PAGESETUP, roots[4], {roots[1]}), qel::kRuntimeFailure);
    EXPECT_EQ(raised(Q_TERMINATE, roots[4]), 0);
    EXPECT_EQ(raised(Q_INITIALIZE, roots[0]), 0);
}

// Two pages of an element through cElement's PRINT into a PDF: 2 pages, the element's
// colour centred inside the one-inch margin of page 1.
TEST_F(Printer, ATwoPagePrintMakesATwoPagePDF) {
    harness::ScratchFolder folder;
    std::string pdf = folder.pathOf("job.pdf");
    printer.WritePDF(pdf);
    // The stage's offscreen, 200 × 100, green; the element covers it.
    harness::CurrentWorld stageWorld(200, 100);
    const RGBColor green{0, 0xFF00, 0};
    RGBForeColor(&green);
    const Rect all{0, 0, 100, 200};
    PaintRect(&all);
    uint32_t offscreen = 0;
    ASSERT_EQ(
        run([&] { offscreen = fqRegisterHandle(machine, vessa::kGraphicsWorldKind, stageWorld.get()); }), 0);
    roots[2] = create(Q_CTESTSTAGE);
    setField(roots[2], Q_OFFSCREEN, qel::makeValue(qel::kTagPointer, offscreen));
    roots[3] = create(Q_CELEMENT);
    const std::pair<uint16_t, int32_t> place[] = {{Q_X, 0}, {Q_Y, 0}, {Q_WIDTH, 200}, {Q_HEIGHT, 100}};
    for (auto [id, value] : place)
        setField(roots[3], id, integer(value));
    setField(roots[3], Q_RUNTIME, roots[2]);
    setField(roots[1], Q_ELEMENT, roots[3]);
    EXPECT_EQ(print(), 0) << ::testing::PrintToString(merged);
    run([&] { fqReleaseHandle(machine, offscreen, vessa::kGraphicsWorldKind); });

    std::string info = printing_test::CommandOutput({"pdfinfo", pdf});
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // Page 1 at one pixel a point as a plain PPM: the element at (206, 346), 200 × 100.
    std::string ppm = printing_test::CommandOutput({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf});
    int width = 0, height = 0, maximum = 0, offset = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &offset), 3);
    ASSERT_EQ(width, 612);
    ASSERT_EQ(height, 792);
    auto pixel = [&](int h, int v) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + offset + 1 + (v * width + h) * 3);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(pixel(306, 396), 0x00FF00u);
    EXPECT_EQ(pixel(207, 347), 0x00FF00u);
    EXPECT_EQ(pixel(404, 444), 0x00FF00u);
    EXPECT_EQ(pixel(204, 396), 0xFFFFFFu);
    EXPECT_EQ(pixel(50, 50), 0xFFFFFFu);
}
