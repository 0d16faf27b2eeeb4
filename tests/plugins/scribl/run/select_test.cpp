// SELECT and FOCUSEDTEXT on laid-out synthetic text (16-point: "a" 8 wide, "M" 16, a
// double-byte character 16; lines 18 high with the baseline at 12).
#include <toolbox/script.h>

#include "layout_fixture.h"

namespace scribl_test {
namespace {

class SelectTest : public LayoutTest {
  protected:
    // The six selection fields after SELECT(start, stop), in their order.
    std::vector<int32_t> select(int32_t start, int32_t stop) {
        EXPECT_EQ(send(S::Q_SELECT, roots[kField], {makeInteger(start), makeInteger(stop)}), 0);
        std::vector<int32_t> fields;
        for (uint16_t id : {S::Q_SELECTIONSTART, S::Q_SELECTIONSTOP, S::Q_SELECTIONLEFT, S::Q_SELECTIONTOP,
                            S::Q_SELECTIONRIGHT, S::Q_SELECTIONBOTTOM})
            fields.push_back(integerField(id));
        return fields;
    }
};

FieldPlan withTab() {
    FieldPlan plan = plain("a\tb");
    plan.paragraphs[0].defaultTab = {0x10, 36};
    return plan;
}

TEST_F(SelectTest, SelectionTable) {
    using Fields = std::vector<int32_t>;
    struct Case {
        const char* what;
        FieldPlan field;
        int32_t start, stop;
        Fields expected; // start, stop, left, top, right, bottom
    };
    const Case cases[] = {
        {"empty field: zeros and the first line's height", plain(""), 3, 7, {0, 0, 0, 0, 0, 18}},
        {"inside one line", plain("abcd"), 1, 3, {1, 3, 8, 0, 24, 18}},
        {"clamped to the text", plain("abcd"), -3, 99, {0, 4, 0, 0, 32, 18}},
        {"stop before start: measured on the start's line", plain("abcdef"), 5, 2, {5, 2, 40, 0, 16, 18}},
        {"trail bytes: start back, stop on", japanese("\x93\xFA\x96\x7B"), 1, 3, {0, 4, 0, 0, 32, 18}},
        {"on a lead byte: unchanged", japanese("\x93\xFA\x96\x7B"), 2, 2, {2, 2, 16, 0, 16, 18}},
        {"stop on a line with a next line", plain("ab\rcd"), 0, 1, {0, 1, 0, 0, 8, 18}},
        {"stop on the last line", plain("ab\rcd"), 1, 4, {1, 4, 8, 0, 8, 36}},
        {"both on the last line", plain("ab\rcd"), 4, 5, {4, 5, 8, 18, 16, 36}},
        {"after a tab gap", withTab(), 2, 3, {2, 3, 36, 0, 44, 18}},
        {"the tab gap itself", withTab(), 1, 2, {1, 2, 8, 0, 36, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUpField(c.field);
        ASSERT_EQ(format(200), 0);
        EXPECT_EQ(select(c.start, c.stop), c.expected);
    }
}

// On a justified line the selection's edges are where hit testing puts each offset, and
// the line's end reaches the full width.
TEST_F(SelectTest, JustifiedLinesMeasureWithTheirExtra) {
    Paragraph justified;
    justified.alignment = 0;
    setUpField(plain("ab cd ef gh ij", justified));
    ASSERT_EQ(format(80), 0);
    std::vector<int32_t> line = select(0, 0);
    int32_t lastOnFirstLine = -1;
    for (int32_t p = 0; p <= 14; ++p) {
        std::vector<int32_t> fields = select(p, p);
        if (fields[3] != line[3]) break;
        lastOnFirstLine = p;
        EXPECT_EQ(answer(S::Q_HITTEXT, {makeInteger(fields[2]), makeInteger(5), qel::makeBoolean(true)}), p)
            << "offset " << p;
    }
    ASSERT_GT(lastOnFirstLine, 0);
    // Unjustified, "ab cd" ends at 40; the justified line spreads its slop over the spaces.
    std::vector<int32_t> words = select(0, 5);
    EXPECT_GT(words[4], 5 * 8);
}

TEST_F(SelectTest, FocusedTextSwitchesTheKeyboardScript) {
    struct Case {
        int32_t characterSet;
        bool focused;
        long keyboard;
    };
    const Case cases[] = {
        {0, true, smRoman},  {1, true, smJapanese}, {2, true, smCyrillic},
        {0, false, smRoman}, {1, false, smRoman},   {2, false, smRoman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.characterSet << (c.focused ? " focused" : " unfocused"));
        KeyScript(smCyrillic); // what a set other than 0 and 1 leaves alone
        setField(roots[kField], S::Q_CHARACTERSET, makeInteger(c.characterSet));
        ASSERT_EQ(send(S::Q_FOCUSEDTEXT, roots[kField], {qel::makeBoolean(c.focused)}), 0);
        EXPECT_EQ(GetScriptManagerVariable(smKeyScript), c.keyboard);
    }
    KeyScript(smRoman);
}

} // namespace
} // namespace scribl_test
