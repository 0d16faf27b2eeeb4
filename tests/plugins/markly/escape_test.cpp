// XML escapes by mode.
#include <gtest/gtest.h>

#include <string>

#include "xml/escape.h"

namespace {

// Runs table rows of text, mode and expected result through the escaper. Each row also compares
// the length computed in advance with the length of the text really produced, so a rule changed in
// only one of the two passes shows up even where the text looks right.
std::string escaped(const std::string& text, int32_t mode) {
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    markly::EscapeMode escapeMode = markly::escapeModeOf(mode);
    std::string result = markly::escapeText(bytes, escapeMode);
    EXPECT_EQ(result.size(), markly::escapedLength(bytes, escapeMode)) << "the two passes disagree";
    return result;
}

TEST(Escapes, EachModeReplacesItsBytes) {
    const std::string all = "<&'\">";
    // Modes 7 and -1 expect the same text as mode 0. In mode 2 a > is replaced only straight after
    // ]], so "]]]>" becomes "]]]&gt;" while "]]x>" stays. Mode 3 leaves & alone.
    struct Case {
        std::string text;
        int32_t mode;
        std::string result;
    } cases[] = {
        {all, 0, "&lt;&amp;&apos;\">"},
        {all, 7, "&lt;&amp;&apos;\">"},
        {all, -1, "&lt;&amp;&apos;\">"},
        {all, 1, "&lt;&amp;&apos;&quot;>"},
        {all, 2, "&lt;&amp;&apos;\">"},
        {all, 3, "&lt;&&apos;\"&gt;"},
        {"a]]>b", 2, "a]]&gt;b"},
        {"a]>b]]x>", 2, "a]>b]]x>"},
        {"]]]>", 2, "]]]&gt;"},
        {"]]>", 0, "]]>"},
        {"plain text", 1, "plain text"},
        {"", 0, ""},
        {std::string("a\0b", 3), 0, std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escaped(c.text, c.mode), c.result) << c.text << " mode " << c.mode;
}

} // namespace
