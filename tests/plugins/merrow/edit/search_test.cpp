// cMW_File: preparing a search and finding matches forward from the stream's position.
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "file_fixture.h"
#include "qel/objects.h"

namespace {

using namespace merrow_test;

class SearchTest : public FileTest {
  protected:
    // Prepares text (exact or blind to case) on the file in roots[0].
    int32_t prepare(const std::string& pattern, bool exact) {
        return send(roots[0], M::Q_PREPARESEARCHAUX, {text(pattern), boolean(exact)}).code;
    }
    // FINDAUX's offset, or -1 for NONE.
    int64_t find() {
        Value found = answer(roots[0], M::Q_FINDAUX);
        return found.tag == qel::kTagInteger ? qel::integerOf(found) : -1;
    }
};

TEST_F(SearchTest, FindingByteFiles) {
    struct Case {
        const char* name;
        std::string file;
        int32_t start;
        std::string pattern;
        bool exact;
        bool macintosh;
        int64_t found; // -1: none
        int64_t after;
    };
    const std::string digits = "0123456789abcdef";
    const Case cases[] = {
        {"abc finds ABC blind to case", "xxABCxx", 0, "abc", false, false, 2, 5},
        {"ABC never matches blind to case", "xxabcxx", 0, "ABC", false, false, -1, 7},
        {"exact", "xxabcxx", 0, "abc", true, false, 2, 5},
        {"exact misses other case", "xxABCxx", 0, "abc", true, false, -1, 7},
        {"a match at k", digits, 0, "9ab", true, false, 9, 12},
        {"from the position on", digits + "9ab", 10, "9ab", true, false, 16, 19},
        {"no match", digits, 0, "zz", true, false, -1, 16},
        {"at the very start", digits, 0, "01", true, false, 0, 2},
        {"at the very end", digits, 0, "ef", true, false, 14, 16},
        {"the empty pattern", digits, 5, "", true, false, 5, 5},
        {"the empty pattern at 0", digits, 0, "", true, false, 0, 0},
        {"repeated prefixes", "aaaaab", 0, "aab", true, false, 3, 6},
        {"longer than the file", "ab", 0, "abc", true, false, -1, 2},
        {"Latin-1 capitals lowered", "xx\xC9T\xC9", 0, "\xE9t\xE9", false, false, 2, 5},
        {"0xD7 is no capital", "x\xD7", 0, "\xF7", false, false, -1, 2},
        {"0xDF stays", "x\xDF", 0, "\xDF", false, false, 1, 2},
        {"Mac Roman capitals lowered", "xx\x80\xCB", 0, "\x8A\x88", false, true, 2, 4},
        {"the same bytes lowered as Latin-1", "xx\x80\xCB", 0, "\x8A\x88", false, false, -1, 4},
        {"an exact search lowers nothing", "xx\x80\xCB", 0, "\x8A\x88", true, true, -1, 4},
        {"the skip table takes bytes above 0x7F", "\xFF\xFE\xFDzz\xFE\xFD", 0, "\xFE\xFD", true, false, 1, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        openOn(test.file, "rb", false, test.macintosh);
        setPosition(test.start);
        ASSERT_EQ(prepare(test.pattern, test.exact), 0);
        setLastResult(77);
        EXPECT_EQ(find(), test.found);
        EXPECT_EQ(position(), test.after);
        EXPECT_EQ(lastResult(), qel::makeInteger(0));
        close();
    }
}

// In a Unicode file the pattern is the text's big-endian units; the file's bytes are
// lowered one by one when the search is blind to case.
TEST_F(SearchTest, FindingUnicodeFiles) {
    const std::string file("\0H\0E\0L\0L\0O\x20\xAC", 12);
    struct Case {
        std::string pattern;
        bool exact;
        int64_t found;
    };
    const Case cases[] = {{"LL", true, 4}, {"ll", false, 4}, {"LL", false, -1}, {"\xE2\x82\xAC", true, 10}};
    for (const Case& test : cases) {
        openOn(file, "rb", true);
        ASSERT_EQ(prepare(test.pattern, test.exact), 0);
        EXPECT_EQ(find(), test.found) << test.pattern;
        close();
    }
}

// A search prepared on one file serves every file, until the next is prepared.
TEST_F(SearchTest, TheSearchIsSharedByEveryFile) {
    openOn("..needle..");
    ASSERT_EQ(prepare("needle", true), 0);
    close();
    openOn("needle");
    EXPECT_EQ(find(), 0);
}

// A prepare that raises leaves no search, and FINDAUX then raises; a prepare whose
// ISFILEUNICODE answers differ raises.
TEST_F(SearchTest, WithoutAPreparedSearchFindRaises) {
    openOn("abc");
    ASSERT_EQ(prepare("abc", true), 0);
    EXPECT_EQ(send(roots[0], M::Q_PREPARESEARCHAUX, {text("abc"), integer(1)}).code, qel::kRuntimeFailure);
    EXPECT_EQ(send(roots[0], M::Q_FINDAUX).code, qel::kRuntimeFailure);
    close();

    roots[0] = makeScripted("cScriptedFile");
    path = folder.write("file.bin", std::string("\0a\0b", 4));
    openRoot(path, "rb");
    ASSERT_EQ(runIn("EditMerrow",
                    [&] {
                        Value answers[2] = {gqTrue, gqFalse};
                        fqCreateArray(machine, 2, answers);
                        qel::fqPutField(machine, roots[0], M::Q_UNICODE, machine->accumulator);
                    }),
              0);
    EXPECT_EQ(prepare("b", true), qel::kRuntimeFailure);
    EXPECT_EQ(send(roots[0], M::Q_FINDAUX).code, qel::kRuntimeFailure);
    close();
}

// Positions beyond the INTEGER range cannot be told: GETFPPAUX answers NONE there and a
// match found there counts as none. The file is sparse: 2 GiB of holes and a word.
TEST_F(SearchTest, PositionsBeyondTheIntegerRange) {
    path = folder.write("large.bin");
    const int64_t wordAt = int64_t{INT32_MAX} + 6;
    {
        FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fseeko(file, wordAt, SEEK_SET), 0);
        ASSERT_GE(std::fputs("needle", file), 0);
        std::fclose(file);
    }
    roots[0] = make(M::Q_CMW_FILE);
    openRoot(path, "rb");
    ASSERT_EQ(send(roots[0], M::Q_SETFPPTOENDAUX).code, 0);
    EXPECT_EQ(answer(roots[0], M::Q_GETFPPAUX), gqVoid);
    setPosition(INT32_MAX - 4);
    EXPECT_EQ(position(), INT32_MAX - 4);
    ASSERT_EQ(prepare("needle", true), 0);
    EXPECT_EQ(find(), -1);
    EXPECT_EQ(answer(roots[0], M::Q_GETFPPAUX), gqVoid) << "the stream went to the end";
    close();
}

} // namespace
