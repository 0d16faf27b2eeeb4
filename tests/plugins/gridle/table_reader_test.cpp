// The table file reader over a recording sink: what each file's bytes report, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/table_reader.h"

namespace {

// Records every call as one line of text.
class RecordingSink final : public gridle::TableSink {
  public:
    // One list for all callbacks, so their order relative to each other is checked along with
    // their arguments.
    std::vector<std::string> calls;
    void byteOrderMark() override { calls.push_back("MARK"); }
    void counted(bool typed, int32_t columns, int32_t rows) override {
        // For two typed columns and one data row this gives "COUNT typed 2 1": columns come before
        // rows, as in the lines for cells.
        calls.push_back("COUNT " + std::string(typed ? "typed " : "untyped ") + std::to_string(columns) +
                        " " + std::to_string(rows));
    }
    void type(std::span<const uint8_t> text, int32_t column) override {
        calls.push_back("TYPE " + textOf(text) + " " + std::to_string(column));
    }
    void name(std::span<const uint8_t> text, int32_t column) override {
        calls.push_back("NAME " + textOf(text) + " " + std::to_string(column));
    }
    void cell(std::span<const uint8_t> text, int32_t column, int32_t row) override {
        calls.push_back("CELL [" + textOf(text) + "] " + std::to_string(column) + " " + std::to_string(row));
    }

  private:
    // Copies the bytes, since a span only refers to memory it does not own and the recorded calls
    // outlive the buffer that read() hands to the reader.
    static std::string textOf(std::span<const uint8_t> text) { return std::string(text.begin(), text.end()); }
};

// Takes its own copy of the bytes because readTable changes them in place; the case's text stays
// as written.
std::vector<std::string> read(std::string bytes) {
    RecordingSink sink;
    gridle::readTable(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()), sink);
    return sink.calls;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> calls;
};

class TableReading : public ::testing::TestWithParam<Case> {};

// A typed table's rows are numbered from the first line after the names, so its first data cell is
// in row 1 although it stands on the file's third line.
TEST_P(TableReading, ReportsTheCellsInOrder) {
    EXPECT_EQ(read(GetParam().bytes), GetParam().calls) << GetParam().what;
}

// All three bytes are needed: the case with only the first two gets no MARK and finds them in its
// cell.
const std::string kMark = "\xEF\xBB\xBF";

// The cases fix these rules. A table is typed only if every cell of the first line is a type name
// and a second line follows. LF, CR and CR LF each end one line, and at the end of the data any
// run of them, or a 0x0B, adds nothing. An empty line between others is a row with one empty cell.
// Columns are those of the widest row, but missing cells are not reported: rows of 1, 3 and 2
// cells count as 3 by 3 and give six CELL calls.
INSTANTIATE_TEST_SUITE_P(
    Files, TableReading,
    ::testing::Values(
        Case{"two INTEGER columns as written",
             kMark + "INTEGER\tINTEGER\na\tb\n1\t2\n",
             {"MARK", "COUNT typed 2 1", "TYPE INTEGER 1", "TYPE INTEGER 2", "NAME a 1", "NAME b 2",
              "CELL [1] 1 1", "CELL [2] 2 1"}},
        Case{"stored TAB and CR come back",
             "STRING\nx\na\x1D"
             "b\x0B"
             "c\n",
             {"COUNT typed 1 1", "TYPE STRING 1", "NAME x 1", "CELL [a\tb\rc] 1 1"}},
        Case{"an LF inside a cell splits the row",
             "one\ntwo",
             {"COUNT untyped 1 2", "CELL [one] 1 1", "CELL [two] 1 2"}},
        Case{"CR line ends",
             "a\tb\rc\td\r",
             {"COUNT untyped 2 2", "CELL [a] 1 1", "CELL [b] 2 1", "CELL [c] 1 2", "CELL [d] 2 2"}},
        Case{"CR LF is one line end", "a\r\nb\r\n", {"COUNT untyped 1 2", "CELL [a] 1 1", "CELL [b] 1 2"}},
        Case{"trailing empty lines add no rows", "a\n\n\r\n\n", {"COUNT untyped 1 1", "CELL [a] 1 1"}},
        Case{"an empty line inside is a row of one empty cell",
             "a\n\nb",
             {"COUNT untyped 1 3", "CELL [a] 1 1", "CELL [] 1 2", "CELL [b] 1 3"}},
        Case{"type names in small and mixed letters",
             "integer\tReal\nn\tr\n1\t2.5",
             {"COUNT typed 2 1", "TYPE integer 1", "TYPE Real 2", "NAME n 1", "NAME r 2", "CELL [1] 1 1",
              "CELL [2.5] 2 1"}},
        Case{
            "a word that is no type name",
            "INTEGER\tNUMBER\n1\t2",
            {"COUNT untyped 2 2", "CELL [INTEGER] 1 1", "CELL [NUMBER] 2 1", "CELL [1] 1 2", "CELL [2] 2 2"}},
        Case{"an empty first-row cell is no type name",
             "INTEGER\t\n1\t2",
             {"COUNT untyped 2 2", "CELL [INTEGER] 1 1", "CELL [] 2 1", "CELL [1] 1 2", "CELL [2] 2 2"}},
        Case{"one line of type names is data",
             "STRING\tBOOLEAN\n",
             {"COUNT untyped 2 1", "CELL [STRING] 1 1", "CELL [BOOLEAN] 2 1"}},
        Case{
            "type and name rows only", "STRING\nname\n", {"COUNT typed 1 0", "TYPE STRING 1", "NAME name 1"}},
        Case{"commas do not separate",
             "a,b\nc,d\n",
             {"COUNT untyped 1 2", "CELL [a,b] 1 1", "CELL [c,d] 1 2"}},
        Case{"ragged rows count the widest",
             "a\nb\tc\td\ne\tf",
             {"COUNT untyped 3 3", "CELL [a] 1 1", "CELL [b] 1 2", "CELL [c] 2 2", "CELL [d] 3 2",
              "CELL [e] 1 3", "CELL [f] 2 3"}},
        Case{"a last cell's stored CR is dropped",
             "a\tb\x0B",
             {"COUNT untyped 2 1", "CELL [a] 1 1", "CELL [b] 2 1"}},
        Case{"nothing at all", "", {"COUNT untyped 0 0"}},
        Case{"only the mark and line ends", kMark + "\n\r\x0B", {"MARK", "COUNT untyped 0 0"}},
        Case{"a partial mark is data",
             "\xEF\xBB"
             "x",
             {"COUNT untyped 1 1", "CELL [\xEF\xBBx] 1 1"}},
        Case{"empty cells between separators",
             "\t\t",
             {"COUNT untyped 3 1", "CELL [] 1 1", "CELL [] 2 1", "CELL [] 3 1"}}));

// Checks the buffer itself rather than the calls: 0x1D becomes TAB and 0x0B becomes CR where they
// stand, so the length stays at seven bytes. Callers have to hand over memory that may be written.
TEST(TableReadingInPlace, TheDataKeepsTheTurnedBytes) {
    std::string bytes = "a\x1D"
                        "b\x0B"
                        "c\td";
    RecordingSink sink;
    // The span covers the local string directly, without the copy that read() makes, so the
    // changes are visible below.
    gridle::readTable(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()), sink);
    EXPECT_EQ(bytes, "a\tb\rc\td");
}

TEST(TypeNames, MatchWithoutRegardToLetterCase) {
    struct Name {
        std::string text;
        bool isType;
    };
    // The whole text has to match: a longer word, a shortened one, a trailing blank and an empty
    // text are each refused, while any mix of capital and small letters is accepted.
    for (const Name& name : {Name{"BOOLEAN", true}, Name{"character", true}, Name{"InTeGeR", true},
                             Name{"real", true}, Name{"String", true}, Name{"STRINGS", false},
                             Name{"", false}, Name{"INT", false}, Name{"REAL ", false}})
        EXPECT_EQ(gridle::isTypeName(std::span<const uint8_t>(
                      reinterpret_cast<const uint8_t*>(name.text.data()), name.text.size())),
                  name.isType)
            << name.text;
}

} // namespace
