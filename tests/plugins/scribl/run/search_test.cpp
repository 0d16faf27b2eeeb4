// SEARCH and SEARCHCHARACTERS: byte searches in the field's own script, ASCII case folding,
// ranges cut to the text.
#include "layout_fixture.h"

namespace scribl_test {
namespace {

class SearchTest : public LayoutTest {
  protected:
    // Answers the byte offset found, -1 for no match, or -2 when the send raised. Without code, a
    // raise also fails the test; with it, the caller judges the code.
    int32_t search(uint16_t message, const std::string& what, int32_t from, int32_t to, bool caseSensitive,
                   bool forward, int32_t* code = nullptr) {
        roots[kScratch] = string(what);
        Value result{};
        int32_t raised = send(message, roots[kField],
                              {roots[kScratch], makeInteger(from), makeInteger(to),
                               qel::makeBoolean(caseSensitive), qel::makeBoolean(forward)},
                              &result);
        if (code != nullptr) {
            *code = raised;
        } else {
            EXPECT_EQ(raised, 0);
        }
        // After a raise result was not filled in, so it is not read as an integer.
        return raised == 0 ? qel::integerOf(result) : -2;
    }
};

constexpr bool kCase = true, kNoCase = false, kForward = true, kBackward = false;

TEST_F(SearchTest, SearchTable) {
    struct Case {
        const char* what;
        FieldPlan field;
        std::string needle;
        int32_t from, to;
        bool caseSensitive, forward;
        // Counted in bytes from the start of the text, not from from: searching "abcabc" from 1
        // gives 3.
        int32_t expected;
    };
    // A match must lie wholly before to: in 0 to 2 of "abc" there is room for "ab" alone.
    // Backwards keeps from below to and picks the last match. Needles are UTF-8 and are matched in
    // the field's script, so C3 A9 finds the byte 8E at 6. The literal after \x93 is split so that
    // the "a" is not taken into the hex escape.
    const Case cases[] = {
        {"the whole text", plain("abc"), "abc", 0, 3, kCase, kForward, 0},
        {"a range too short", plain("abc"), "abc", 0, 2, kCase, kForward, -1},
        {"capitals, ignoring case", plain("xABCx"), "abc", 0, 5, kNoCase, kForward, 1},
        {"capitals, minding case", plain("xABCx"), "abc", 0, 5, kCase, kForward, -1},
        {"backwards: the last", plain("abcabc"), "abc", 0, 6, kCase, kBackward, 3},
        {"forwards: the first", plain("abcabc"), "abc", 0, 6, kCase, kForward, 0},
        {"the empty string", plain("abc"), "", 0, 3, kCase, kForward, -1},
        {"from inside a match", plain("abcabc"), "abc", 1, 6, kCase, kForward, 3},
        {"a range past the text is cut to it", plain("abc"), "c", -5, 99, kCase, kForward, 2},
        {"backwards past the text", plain("abcc"), "c", -5, 99, kCase, kBackward, 3},
        {"folding is ASCII only", plain("CAF\x83"), "caf\xC3\xA9", 0, 4, kNoCase, kForward, -1},
        {"ASCII folds", plain("CAF\x83"), "caf", 0, 4, kNoCase, kForward, 0},
        {"Mac Roman in a Roman field", plain("un caf\x8E"), "\xC3\xA9", 0, 7, kCase, kForward, 6},
        {"Shift-JIS in a Japanese field", japanese("\x82\xA0\x93\xFA\x96\x7B"), "\xE6\x97\xA5\xE6\x9C\xAC", 0,
         6, kCase, kForward, 2},
        {"what the script lacks matches nothing", plain("a?b"), "\xE6\x97\xA5", 0, 3, kCase, kForward, -1},
        {"a question mark still matches one", plain("a?b"), "?", 0, 3, kCase, kForward, 1},
        {"a match may begin on a trail byte",
         japanese("\x93"
                  "a"),
         "a", 0, 2, kCase, kForward, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its field set up anew, as text and character set differ between rows.
        setUpField(c.field);
        EXPECT_EQ(search(S::Q_SEARCH, c.needle, c.from, c.to, c.caseSensitive, c.forward), c.expected);
    }
}

TEST_F(SearchTest, SearchCharactersTable) {
    struct Case {
        const char* what;
        std::string text, characters;
        int32_t from, to;
        bool caseSensitive, forward;
        int32_t expected;
    };
    // The order within the set doesn't matter: in "a,b c.d" the comma at 1 wins over the blank at
    // 3, though the blank is listed first. From 3 to 3 finds nothing although byte 3 is in the
    // set. In "a?b,c" the answer 3 shows that the kanji was not turned into a question mark, which
    // would have matched at 1.
    const Case cases[] = {
        {"first of them forwards", "a,b c.d", " ,.", 0, 7, kCase, kForward, 1},
        {"last of them backwards", "a,b c.d", " ,.", 0, 7, kCase, kBackward, 5},
        {"from equal to to", "a,b c.d", " ,.", 3, 3, kCase, kForward, -1},
        {"an empty set", "a,b c.d", "", 0, 7, kCase, kForward, -1},
        {"ignoring case", "xyZ", "z", 0, 3, kNoCase, kForward, 2},
        {"minding case", "xyZ", "z", 0, 3, kCase, kForward, -1},
        {"a range past the text", "a,b", ",", -9, 50, kCase, kBackward, 1},
        {"characters the script lacks are left out", "a?b,c", "\xE6\x97\xA5,", 0, 5, kCase, kForward, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUpField(plain(c.text));
        EXPECT_EQ(search(S::Q_SEARCHCHARACTERS, c.characters, c.from, c.to, c.caseSensitive, c.forward),
                  c.expected);
    }
}

// The case and direction flags count as true only with true's own payload: a BOOLEAN of
// another non-zero payload reads as false (case ignored, backwards).
TEST_F(SearchTest, FlagsOtherThanTrueReadAsFalse) {
    // The text tells the flags apart: 3 comes out only if case is ignored and the search runs
    // backwards. Ignoring case forwards gives 0, and so does minding case backwards, since "abc"
    // in small letters occurs once.
    setUpField(plain("abcABC"));
    const Value other = qel::makeValue(qel::kTagBoolean, 2);
    for (bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "true's payload" : "payload 2");
        roots[kScratch] = string("abc");
        Value flag = exact ? gqTrue : other, result{};
        EXPECT_EQ(send(S::Q_SEARCH, roots[kField],
                       {roots[kScratch], makeInteger(0), makeInteger(6), flag, flag}, &result),
                  0);
        // Compares whole values, so the answer must be an integer by tag as well as by number.
        EXPECT_EQ(result, makeInteger(exact ? 0 : 3));
    }
}

TEST_F(SearchTest, BadArgumentsRaise) {
    setUpField(plain("abc"));
    int32_t code = 0;
    // 1023 bytes is the longest needle accepted here and 1024 raises. The longer text "abc" cannot
    // hold either, so the accepted one answers -1.
    search(S::Q_SEARCH, std::string(1024, 'a'), 0, 3, kCase, kForward, &code);
    EXPECT_EQ(code, qel::kRuntimeFailure);
    EXPECT_EQ(search(S::Q_SEARCH, std::string(1023, 'a'), 0, 3, kCase, kForward), -1);
    roots[kScratch] = string("a");
    // An integer 1 does not pass for a BOOLEAN: the wrong tag raises, unlike the odd payload
    // above, which reads as false.
    EXPECT_EQ(send(S::Q_SEARCH, roots[kField],
                   {roots[kScratch], makeInteger(0), makeInteger(3), makeInteger(1), qel::makeBoolean(true)}),
              qel::kRuntimeFailure);
    FieldPlan symbol = plain("abc");
    symbol.characterSet = 11;
    setUpField(symbol);
    // The needle is an ordinary "a", so the raise comes from the field's character set. search
    // overwrites code on each call that is given it, so the earlier failure can't satisfy the
    // check.
    search(S::Q_SEARCHCHARACTERS, "a", 0, 3, kCase, kForward, &code);
    EXPECT_EQ(code, qel::kRuntimeFailure);
}

} // namespace
} // namespace scribl_test
