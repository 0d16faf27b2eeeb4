// oXGenerator's escapes through real sends: tables of texts and their escaped forms.

#include <string>

#include "harness.h"
#include "host_stub.h"
#include "qel/heap.h"

namespace {

using harness::HarnessTest;
using qel::Value;

// Each test sends a text to the object named by Q_OXGENERATOR and compares the bytes of the answer
// with a table or a computed length. The text is first made a STRING in roots[0]. The longer
// escape hands the raised code to its caller, and the shorter one calls it and expects that code
// to be 0.
class Escapes : public HarnessTest {
  protected:
    // The answer of message (an escape of oXGenerator) for text; the raised code in code.
    std::string escape(uint16_t message, const std::string& text, int32_t& code) {
        // Stays empty when the send raises, so only code tells a failure from a text whose escape
        // is empty.
        std::string answer;
        code = run([&] {
            roots[0] = string(text);
            answer = bytesOf(qel::fqSend(machine, message, qel::fqFetch(machine, Q_OXGENERATOR), {roots[0]}));
        });
        return answer;
    }
    std::string escape(uint16_t message, const std::string& text) {
        int32_t code = 0;
        std::string answer = escape(message, text, code);
        EXPECT_EQ(code, 0) << text;
        return answer;
    }
};

struct EscapeCase {
    std::string text;
    std::string escaped;
};

// Escaping is not idempotent: the ampersand of an existing &amp; is escaped again and gives
// &amp;amp;.
TEST_F(Escapes, XmlEscapesTheFiveMarkupBytes) {
    const EscapeCase cases[] = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"\"", "&quot;"},
        {"&", "&amp;"},
        {"'", "&apos;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"a<b & c>\"d\"'", "a&lt;b &amp; c&gt;&quot;d&quot;&apos;"},
        {"&amp;", "&amp;amp;"},
        {"back\\slash\t\xC3\xA9\x7F", "back\\slash\t\xC3\xA9\x7F"}, // everything else as it is
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(escape(Q_XMLESCAPESTRING, c.text), c.escaped) << c.text;
}

TEST_F(Escapes, QelEscapesQuotesBackslashesAndEveryByteOutsidePrintableAscii) {
    // Bytes 0x20 to 0x7E stay, except the quote and the backslash; any other byte becomes a
    // backslash, a dollar sign and two uppercase hex digits. The row with a NUL passes its length,
    // 7, because the literal would otherwise end at that first byte.
    const EscapeCase cases[] = {
        {"", ""},
        {"plain text 123 &<>'~", "plain text 123 &<>'~"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\t", "\\$09"},
        {"\xC3\xA9", "\\$C3\\$A9"}, // e-acute: each UTF-8 byte escaped on its own
        {"say \"\\\t\xC3\xA9\"", "say \\\"\\\\\\$09\\$C3\\$A9\\\""},
        {std::string("\0\x1F\x20\x7E\x7F\x80\xFF", 7), "\\$00\\$1F ~\\$7F\\$80\\$FF"},
        {"\n\r", "\\$0A\\$0D"},
        {"$", "$"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(escape(Q_QELESCAPESTRING, c.text), c.escaped) << c.text;
}

// Both escapes of a long text: the two passes agree on the length.
TEST_F(Escapes, LongTextsKeepTheirLength) {
    // 20000 bytes are 78 full runs of the 256 byte values and then 0x00 to 0x1F. A full run takes
    // 741 bytes in qel and 276 in XML, so the totals are 78 * 741 + 32 * 4 = 57926 and 78 * 276 +
    // 32 = 21560.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>(i % 256);
    std::string qel = escape(Q_QELESCAPESTRING, text);
    std::string xml = escape(Q_XMLESCAPESTRING, text);
    size_t qelLength = 0, xmlLength = 0;
    for (unsigned char byte : text) {
        qelLength += byte == '"' || byte == '\\' ? 2 : (byte < 0x20 || byte >= 0x7F ? 4 : 1);
        xmlLength += byte == '"' || byte == '\'' ? 6 : byte == '&' ? 5 : byte == '<' || byte == '>' ? 4 : 1;
    }
    EXPECT_EQ(qel.size(), qelLength);
    EXPECT_EQ(xml.size(), xmlLength);
    // Each NUL must have become \$00. The XML form is not checked this way because it keeps NUL
    // bytes.
    EXPECT_EQ(qel.find('\0'), std::string::npos);
}

TEST_F(Escapes, ATextThatIsNotAStringIsRefused) {
    for (uint16_t message : {Q_XMLESCAPESTRING, Q_QELESCAPESTRING}) {
        for (Value argument : {qel::makeInteger(5), gqVoid}) {
            EXPECT_EQ(
                run([&] { qel::fqSend(machine, message, qel::fqFetch(machine, Q_OXGENERATOR), {argument}); }),
                qel::kRuntimeFailure);
        }
        // An ARRAY answers COUNT but is no STRING.
        EXPECT_EQ(run([&] {
                      // A catalogue given one entry supplies the ARRAY through its ENTRIES field.
                      // roots[0] holds the entry first and the ARRAY afterwards.
                      roots[0] = qel::fqSend(machine, Q_RESIZE, string("x"), {qel::makeInteger(1)});
                      roots[1] = qel::fqCreate(machine, Q_CURLARCHIVECATALOGUE);
                      qel::fqSend(machine, Q_ADDENTRY, roots[1], {roots[0]});
                      roots[0] = qel::fqGetField(machine, roots[1], Q_ENTRIES);
                      qel::fqSend(machine, message, qel::fqFetch(machine, Q_OXGENERATOR), {roots[0]});
                  }),
                  qel::kRuntimeFailure);
        // Leaving the argument out raises the same code as passing a wrong one.
        EXPECT_EQ(run([&] { qel::fqSend(machine, message, qel::fqFetch(machine, Q_OXGENERATOR)); }),
                  qel::kRuntimeFailure);
    }
}

} // namespace
