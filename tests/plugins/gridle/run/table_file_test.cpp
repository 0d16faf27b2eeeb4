// PARSE and SAVEMEDIA through real sends: table files the tests write, read into a
// recording table (its messages as texts), and tables written to files.
#include "gridle_fixture.h"

namespace gridle_test {
namespace {

// Sends PARSE and SAVEMEDIA to table objects and compares the outcome with exact bytes or exact
// message lists. Objects live in numbered slots: the table under test in kVariant and the script's
// helper in kKit. Reads go through parsed(), which puts a new recording table into kVariant, so
// whatever table was there must be saved or examined first. Writes start from a plain plug-in
// table, filled by tableOf() or by the kit, and the file is then read back as bytes from the
// test's folder.
constexpr int kVariant = 0, kKit = 1;
// The UTF-8 byte order mark. SAVEMEDIA puts it before the first row, and PARSE answers it with
// SETCHARACTERSET 5 ahead of every other message.
const std::string kMark = "\xEF\xBB\xBF";

class TableFiles : public GridleTest {
  protected:
    // The recording table's calls after PARSE of bytes in character set (none: UTF-8).
    std::vector<std::string> parsed(const std::string& bytes, std::optional<int32_t> set = std::nullopt,
                                    int32_t* code = nullptr) {
        // A new object for each call, so CALLS holds the messages of this read alone and parsed()
        // can be used repeatedly in one test.
        makeScripted(kVariant, "cRecordingVariant");
        // Must come before PARSE, which asks for the set before it reports the count. Left void,
        // GETCHARACTERSET answers 5.
        if (set) setField(kVariant, host(Q_GIVENSET), integer(*set));
        LentBytes& lent = lend(bytes);
        int32_t raised =
            send(kVariant, G::Q_PARSE, {value(lent.pointer()), integer(static_cast<int32_t>(bytes.size()))})
                .code;
        // A caller that passes code takes over the check of the result; for the others a raised
        // error fails the test here.
        if (code != nullptr)
            *code = raised;
        else
            EXPECT_EQ(raised, 0);
        return texts(kVariant, host(Q_CALLS));
    }
    // Fills the table in kVariant by PARSE of UTF-8 bytes.
    void tableOf(const std::string& bytes) {
        // The plug-in's own class is needed here: the recording class overrides the PARSE
        // callbacks with ones that only write down their arguments and store no cell.
        make(kVariant, G::Q_CTABLEVARIANT);
        LentBytes& lent = lend(bytes);
        ASSERT_EQ(
            send(kVariant, G::Q_PARSE, {value(lent.pointer()), integer(static_cast<int32_t>(bytes.size()))})
                .code,
            0);
    }
    Outcome save(int variant, const std::string& url) { return send(variant, G::Q_SAVEMEDIA, {text(url)}); }
};

TEST_F(TableFiles, TheTwoIntegerColumnTableIsWrittenByteExactAndReadsBack) {
    make(kVariant, G::Q_CTABLEVARIANT);
    makeScripted(kKit, "cGridleTestKit");
    // The kit sets TYPES, NAMES and ROWS directly, so the cells are the integers 1 and 2 rather
    // than texts, and the write has to turn them into digits.
    ASSERT_EQ(send(kKit, host(Q_TWOINTEGERS), {rooted(kVariant)}).code, 0);
    Outcome saved = save(kVariant, fileUrl("two.txt"));
    ASSERT_EQ(saved.code, 0);
    EXPECT_EQ(saved.answer, gqTrue);
    std::string written = fileBytes(folder / "two.txt");
    EXPECT_EQ(written, kMark + "INTEGER\tINTEGER\na\tb\n1\t2\n");
    // The first two of the three lines become TYPE and NAME messages, which leaves one data row:
    // COUNT true 2 1. The mark brings SET 5 before GET.
    EXPECT_EQ(parsed(written),
              (std::vector<std::string>{"SET 5", "GET", "COUNT true 2 1", "TYPE INTEGER 1", "TYPE INTEGER 2",
                                        "NAME a 1", "NAME b 2", "CELL [1] 1 1", "CELL [2] 2 1"}));
}

struct ReadCase {
    const char* what;
    std::string bytes;
    std::optional<int32_t> set;
    std::vector<std::string> calls;
};

TEST_F(TableFiles, FilesArriveAsTheReadersMessages) {
    // In a file 0x1D stands for a TAB inside a cell and 0x0B for a CR, since the plain bytes
    // separate cells and rows. The sets 1 to 4 are those named by their cases, and expected cells
    // are always UTF-8: Latin-1 E9 arrives as C3 A9. With set 9 the count, type and name still
    // arrive, but no CELL does.
    const ReadCase cases[] = {
        {"stored TAB and CR",
         kMark + "STRING\nx\na\x1D"
                 "b\x0B"
                 "c\n",
         {},
         {"SET 5", "GET", "COUNT true 1 1", "TYPE STRING 1", "NAME x 1", "CELL [a\tb\rc] 1 1"}},
        {"an LF in a cell splits the row",
         "a\nb",
         {},
         {"GET", "COUNT false 1 2", "CELL [a] 1 1", "CELL [b] 1 2"}},
        {"CR line ends and trailing empty lines",
         "x\ty\rz\tw\r\r\n\n",
         {},
         {"GET", "COUNT false 2 2", "CELL [x] 1 1", "CELL [y] 2 1", "CELL [z] 1 2", "CELL [w] 2 2"}},
        {"small-letter type names",
         "boolean\nflag\ntrue",
         {},
         {"GET", "COUNT true 1 1", "TYPE boolean 1", "NAME flag 1", "CELL [true] 1 1"}},
        {"one line of type names",
         "REAL\tSTRING",
         {},
         {"GET", "COUNT false 2 1", "CELL [REAL] 1 1", "CELL [STRING] 2 1"}},
        {"commas", "a,b\nc,d", {}, {"GET", "COUNT false 1 2", "CELL [a,b] 1 1", "CELL [c,d] 1 2"}},
        {"empty", "", {}, {"GET", "COUNT false 0 0"}},
        {"Mac Roman",
         "\xDB\xF0\xAC\xAD",
         1,
         {"GET", "COUNT false 1 1", "CELL [\xE2\x82\xAC\xEF\xA3\xBF\xC2\xA8\xE2\x89\xA0] 1 1"}},
        {"Windows Latin",
         "\x81\x8D\x8F\x90\x9D\xE9",
         2,
         {"GET", "COUNT false 1 1",
          "CELL [\xE2\x80\x99\xE2\x89\x88\xEF\xA3\xBF\xCB\x98\xCB\x9A\xC3\xA9] 1 1"}},
        {"Latin-1", "A\xE9\xFF", 3, {"GET", "COUNT false 1 1", "CELL [A\xC3\xA9\xC3\xBF] 1 1"}},
        {"Shift-JIS",
         "\x93\xFA\x96\x7B\t\x83\x65\x83\x58\x83\x67",
         4,
         {"GET", "COUNT false 2 1", "CELL [\xE6\x97\xA5\xE6\x9C\xAC] 1 1",
          "CELL [\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88] 2 1"}},
        {"type and name cells are UTF-8 in any set",
         "STRING\n\xC3\xA9\n\xE9",
         3,
         {"GET", "COUNT true 1 1", "TYPE STRING 1", "NAME \xC3\xA9 1", "CELL [\xC3\xA9] 1 1"}},
        {"an unknown set skips the data cells",
         "STRING\nname\nvalue",
         9,
         {"GET", "COUNT true 1 1", "TYPE STRING 1", "NAME name 1"}},
        {"the mark overrides the set",
         kMark + "\xC3\xA9",
         1,
         {"SET 5", "GET", "COUNT false 1 1", "CELL [\xC3\xA9] 1 1"}},
    };
    // The whole list is compared, so an extra, missing or reordered message fails the case.
    for (const ReadCase& c : cases)
        EXPECT_EQ(parsed(c.bytes, c.set), c.calls) << c.what;
}

TEST_F(TableFiles, ParseRefusesASizeItsBufferDoesNotHaveBeforeAnySend) {
    // Four bytes, so 5 is the smallest size that reaches past the buffer; -1 and INT32_MAX are the
    // extremes on either side.
    const std::string bytes = "a\tb\n";
    for (int32_t size : {-1, 5, INT32_MAX}) {
        makeScripted(kVariant, "cRecordingVariant");
        LentBytes& lent = lend(bytes);
        EXPECT_EQ(send(kVariant, G::Q_PARSE, {value(lent.pointer()), integer(size)}).code,
                  qel::kRuntimeFailure)
            << size;
        // Not even GET or COUNT was sent, so a refused read leaves the table untouched by
        // callbacks.
        EXPECT_TRUE(texts(kVariant, host(Q_CALLS)).empty()) << size;
    }
    // A POINTER that is no live buffer.
    makeScripted(kVariant, "cRecordingVariant");
    // The size is 0 here, which asks for no bytes at all, so the refusal can only come from the
    // pointer.
    EXPECT_EQ(send(kVariant, G::Q_PARSE, {value(qel::makeValue(qel::kTagPointer, 0)), integer(0)}).code,
              qel::kRuntimeFailure);
}

TEST_F(TableFiles, AReadStopsAtTheErrorOfACallbackWithTheCellsReportedSoFar) {
    makeScripted(kVariant, "cRecordingVariant");
    // This must match the recorder's text exactly, column before row: the cell b is in column 1 of
    // row 2.
    setField(kVariant, host(Q_FAILAT), text("CELL [b] 1 2"));
    setField(kVariant, host(Q_FAILCODE), integer(4242));
    LentBytes& lent = lend("a\nb\nc");
    EXPECT_EQ(send(kVariant, G::Q_PARSE, {value(lent.pointer()), integer(5)}).code, 4242);
    // COUNT already tells of three rows because counting precedes the first cell. The raising call
    // is listed since RECORD appends before it signals; the cell c is never reported.
    EXPECT_EQ(texts(kVariant, host(Q_CALLS)),
              (std::vector<std::string>{"GET", "COUNT false 1 3", "CELL [a] 1 1", "CELL [b] 1 2"}));
}

// The literals are split after \x1D and \x0B because a hex escape takes in every hex digit that
// follows, and B and C are hex digits. Joined up, they would be different characters.
TEST_F(TableFiles, CellsWithTabCarriageReturnAndStoredBytesSurviveAWrite) {
    // Read back, the first cell holds a TAB and a CR.
    tableOf(kMark + "STRING\tSTRING\nx\ty\nA\x1D"
                    "B\x0B"
                    "C\tplain\n");
    ASSERT_EQ(save(kVariant, fileUrl("cells.txt")).code, 0);
    EXPECT_EQ(fileBytes(folder / "cells.txt"), kMark + "STRING\tSTRING\nx\ty\nA\x1D"
                                                       "B\x0B"
                                                       "C\tplain\n");
    // Nine messages are expected: SET, GET, COUNT, two TYPE, two NAME and two CELL. The cells are
    // therefore at indexes 7 and 8.
    std::vector<std::string> calls = parsed(fileBytes(folder / "cells.txt"));
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[7], "CELL [A\tB\rC] 1 1");
    EXPECT_EQ(calls[8], "CELL [plain] 2 1");
}

TEST_F(TableFiles, ACellHoldingAStoredByteIsUnchangedAfterTheWrite) {
    make(kVariant, G::Q_CTABLEVARIANT);
    makeScripted(kKit, "cGridleTestKit");
    ASSERT_EQ(send(kKit, host(Q_TWOINTEGERS), {rooted(kVariant)}).code, 0);
    // The cell holds both stored bytes and a real TAB. The kit puts it straight into ROWS, as
    // PARSE would have turned 0x1D and 0x0B into TAB and CR.
    ASSERT_EQ(send(kKit, host(Q_SETFIRSTCELL), {rooted(kVariant), text("p\x1Dq\x0Br\tt")}).code, 0);
    ASSERT_EQ(save(kVariant, fileUrl("stored.txt")).code, 0);
    // Asked of the same table after the save: the TAB is replaced by 0x1D in the file only, and
    // the cell keeps its own bytes.
    Outcome cell = send(kVariant, G::Q_GETCELLAT, {integer(1), integer(1)});
    ASSERT_TRUE(cell.bytes.has_value());
    EXPECT_EQ(*cell.bytes, "p\x1Dq\x0Br\tt");
    EXPECT_EQ(fileBytes(folder / "stored.txt"), kMark + "INTEGER\tINTEGER\na\tb\np\x1Dq\x0Br\x1Dt\t2\n");
}

TEST_F(TableFiles, SeparatorsOfTheWrittenRows) {
    struct Case {
        const char* what;
        std::optional<std::string> separator;
        int32_t code;
        std::string bytes;
    } cases[] = {
        {"NONE is TAB", std::nullopt, 0, kMark + "INTEGER\tINTEGER\na\tb\n1\t2\n"},
        {"a comma", ",", 0, kMark + "INTEGER,INTEGER\na,b\n1,2\n"},
        {"an empty text is TAB", "", 0, kMark + "INTEGER\tINTEGER\na\tb\n1\t2\n"},
        {"two bytes are refused", "::", qel::kRuntimeFailure, ""},
    };
    makeScripted(kKit, "cGridleTestKit");
    for (const Case& c : cases) {
        make(kVariant, G::Q_CTABLEVARIANT);
        ASSERT_EQ(send(kKit, host(Q_TWOINTEGERS), {rooted(kVariant)}).code, 0);
        // A case without a separator leaves the field as a new table has it, which differs from
        // the case that sets an empty text.
        if (c.separator) setField(kVariant, G::Q_SEPARATOR, text(*c.separator));
        // Removes the previous case's file, so that its bytes cannot pass for the output of this
        // one.
        std::filesystem::remove(folder / "separated.txt");
        EXPECT_EQ(save(kVariant, fileUrl("separated.txt")).code, c.code) << c.what;
        if (c.code == 0) EXPECT_EQ(fileBytes(folder / "separated.txt"), c.bytes) << c.what;
    }
    // The comma-separated file reads back as one column per row.
    make(kVariant, G::Q_CTABLEVARIANT);
    ASSERT_EQ(send(kKit, host(Q_TWOINTEGERS), {rooted(kVariant)}).code, 0);
    setField(kVariant, G::Q_SEPARATOR, text(","));
    ASSERT_EQ(save(kVariant, fileUrl("comma.txt")).code, 0);
    // PARSE splits cells at TAB only. INTEGER,INTEGER is then one cell that is no type name, so
    // all three lines count as data: one column, three rows.
    EXPECT_EQ(parsed(fileBytes(folder / "comma.txt")),
              (std::vector<std::string>{"SET 5", "GET", "COUNT false 1 3", "CELL [INTEGER,INTEGER] 1 1",
                                        "CELL [a,b] 1 2", "CELL [1,2] 1 3"}));
}

TEST_F(TableFiles, AnHttpUrlIsNoFileAndNothingIsWritten) {
    tableOf("a\tb\n");
    int before = openDescriptors();
    Outcome saved = save(kVariant, "http://example.invalid/" + (folder / "table.txt").string());
    EXPECT_EQ(saved.code, 0);
    // A URL that names no file is answered with false and code 0; the writes that fail in the next
    // test raise instead.
    EXPECT_EQ(saved.answer, gqFalse);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(TableFiles, FailedWritesRaiseAndLeaveNoDescriptorOpen) {
    // The last URL leaves the path "/" plus 1023 letters, 1024 bytes in all, and gets
    // kRuntimeFailure where the failures of the file system get kReportedErrors. /dev/full is the
    // Linux device that can be opened but fails writes for lack of space.
    struct Case {
        const char* what;
        const char* variantClass; // a script class, or null for the plug-in's own
        std::string url;
        int32_t code;
    } cases[] = {
        {"a full device", nullptr, "file:///dev/full", qel::kReportedErrors},
        {"a folder that does not exist", nullptr, "file:///nonexistent-folder/table.txt",
         qel::kReportedErrors},
        {"a path that is a folder", nullptr, "file:///tmp", qel::kReportedErrors},
        {"a raising GETCELLAT", "cFailingCellVariant", "", 5151},
        {"a path of 1024 bytes", nullptr, "file:///" + std::string(1023, 'p'), qel::kRuntimeFailure},
    };
    for (const Case& c : cases) {
        if (c.variantClass != nullptr) {
            makeScripted(kVariant, c.variantClass);
            setField(kVariant, host(Q_FAILCODE), integer(5151));
            makeScripted(kKit, "cGridleTestKit");
            // Filled through the fields, because the table needs a row for the save to ask
            // GETCELLAT, which then raises 5151.
            ASSERT_EQ(send(kKit, host(Q_TWOINTEGERS), {rooted(kVariant)}).code, 0);
        } else {
            tableOf("STRING\nname\n" + std::string(70000, 'x') + "\n");
        }
        // An empty url stands for a file in the test's own folder, so that the raising cell is the
        // only reason for that case to fail.
        std::string url = c.url.empty() ? fileUrl("failing.txt") : c.url;
        // Counted after the table is set up, so a difference can only stem from the save.
        int before = openDescriptors();
        EXPECT_EQ(save(kVariant, url).code, c.code) << c.what;
        EXPECT_EQ(openDescriptors(), before) << c.what;
    }
}

} // namespace
} // namespace gridle_test
