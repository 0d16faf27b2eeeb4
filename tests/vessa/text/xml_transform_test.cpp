// The XML form rewritten into qel through oXMLQelTool's TRANSFORMQURLBUFFER: tables of
// documents and the exact qel text each gives, and strings that go through the writer's
// escapes, the rewrite and the compiler and come back equal.

#include <string>
#include <vector>

#include "harness.h"
#include "host_stub.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "text/xml_transform.h"

namespace {

using harness::HarnessTest;
using qel::Value;

// The rewrite acts only on a buffer whose first bytes are <?xml, so documents meant to be
// rewritten need this, or a shorter declaration, at the very start.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// text followed by spaces up to the length of xml.
std::string padded(const std::string& text, const std::string& xml) {
    // EXPECT_LE records a failure but goes on, so the min below keeps the subtraction from
    // wrapping to a huge count when the text is longer than the XML.
    EXPECT_LE(text.size(), xml.size());
    return text + std::string(xml.size() - std::min(text.size(), xml.size()), ' ');
}

// The expected qel is given without the trailing spaces; the test adds them with padded.
struct TransformCase {
    const char* what;
    std::string body; // between <qel> and </qel>
    std::string qel;
};

// Roots: 0 a memory loader holding the bytes, 1 a cURLBuffer over it, 2 a STRING.
class XmlTransform : public HarnessTest {
  protected:
    // Registers bytes as a buffer of their size and hands it to a new memory loader and
    // a cURLBuffer over it (roots 0 and 1); answers the id.
    uint32_t bufferOver(std::vector<uint8_t>& bytes) {
        uint32_t id = 0;
        EXPECT_EQ(run([&] {
                      // The vector's own storage is registered, not a copy, so bytes must neither
                      // be resized nor destroyed until release has been called with the id.
                      id = fqRegisterBuffer(machine, bytes.data(), static_cast<uint32_t>(bytes.size()));
                      roots[0] = qel::fqCreate(machine, Q_CURLARCHIVEMEMORYSTUFF);
                      // DATA carries the handle's id as the payload of a POINTER, not a machine
                      // address.
                      qel::fqPutField(machine, roots[0], Q_DATA, qel::makeValue(qel::kTagPointer, id));
                      qel::fqPutField(machine, roots[0], Q_SIZE,
                                      qel::makeInteger(static_cast<int32_t>(bytes.size())));
                      roots[1] = qel::fqCreate(machine, Q_CURLBUFFER);
                      qel::fqPutField(machine, roots[1], Q_MEMORY, roots[0]);
                  }),
                  0);
        return id;
    }
    // TRANSFORMQURLBUFFER of the buffer in roots[1]; answers the code raised.
    int32_t transform() {
        Value answer{};
        int32_t code = run([&] {
            answer =
                qel::fqSend(machine, Q_TRANSFORMQURLBUFFER, qel::fqFetch(machine, Q_OXMLQELTOOL), {roots[1]});
        });
        // After a raise the answer was never assigned, so it is compared only on success, when the
        // tool must answer the very buffer object it was given.
        if (code == 0) {
            EXPECT_EQ(answer, roots[1]);
        }
        return code;
    }
    void release(uint32_t id) {
        EXPECT_EQ(run([&] { fqReleaseHandle(machine, id, qel::kBufferHandleKind); }), 0);
    }

    // The buffer after the rewrite: xml's bytes replaced by the qel text and spaces.
    std::string rewritten(const std::string& xml) {
        // The document is copied into a vector, registered, rewritten in place and then read back
        // from the same vector. The result therefore always has the length of xml.
        std::vector<uint8_t> bytes(xml.begin(), xml.end());
        uint32_t id = bufferOver(bytes);
        EXPECT_EQ(transform(), 0) << xml.substr(0, 80);
        // Only the handle ends here; the vector still owns the bytes that are read next.
        release(id);
        return std::string(bytes.begin(), bytes.end());
    }
};

// A field or an object writes just its opening, and the value inside writes the end: "; \n"
// outside a list, a separator or the closing bracket inside one. The rewrite decodes XML entities
// but adds no qel escapes, so &quot; in the string row comes out as a bare quote while \$09 passes
// through unchanged.
TEST_F(XmlTransform, ElementsGiveTheirQelText) {
    const TransformCase cases[] = {
        {"module name made an identifier", R"(<module is="my-app 2"/>)", "\nmodule is my_app_2 end; \n"},
        {"non-ASCII bytes of an identifier", "<module is=\"caf\xC3\xA9\"/>", "\nmodule is caf__ end; \n"},
        {"object", R"(<object is="oMain.1"><record is="cProject"></record></object>)",
         "\nobject oMain_1 is cProject with end; \n"},
        {"field holding three integers",
         R"(<field is="ITEMS"><array><integer is="1"/><integer is="2"/><integer is="3"/></array></field>)",
         "ITEMS is [1, \n2, \n3]; \n"},
        {"records in an array",
         R"(<array><record is="cA"><field is="X"><integer is="1"/></field></record>)"
         R"(<record is="cA"><field is="X"><integer is="2"/></field></record></array>)",
         "[cA with X is 1; \nend \n, cA with X is 2; \nend \n]; \n"},
        {"a vector", R"(<vector><integer is="7"/><integer is="$FF"/></vector>)", "{7, \n$FF}; \n"},
        {"scalars outside a list",
         R"(<field is="A"><boolean is="true"/></field><field is="B"><real is="2.5"/></field>)",
         "A is true; \nB is 2.5; \n"},
        {"a string", R"(<field is="S"><string is="a\$09&quot;b"/></field>)", "S is \"a\\$09\"b\"; \n"},
        {"strings in an array", R"(<array><string is="x"/><string is=""/></array>)", "[\"x\", \n\"\"]; \n"},
        {"a reference", R"(<field is="P"><reference is="o-1"/></field>)", "P is o_1; \n"},
        {"references in an array", R"(<array><reference is="a"/><reference is="b"/></array>)",
         "[a \n, b \n]; \n"},
        {"release", R"(<release is="DEMO"><field is="X"><integer is="1"/></field></release>)",
         "\nrelease DEMO: \nX is 1; \n\nend; "},
        {"option writes release", R"(<option is="DEMO"><field is="X"><integer is="1"/></field></option>)",
         "\nrelease DEMO: \nX is 1; \n\nend; "},
        {"options in an array",
         R"(<array><option is="A"><integer is="1"/></option><option is="B"></option></array>)",
         "[\nrelease A: \n1; \nend \n, \nrelease B: \nend \n]; \n"},
        {"an absent value is empty", R"(<field><integer/></field>)", " is ; \n"},
        {"character data and other attributes are not read",
         R"(<field is="X" was="Y">text<integer is="1">2</integer></field>)", "X is 1; \n"},
        {"a nested root writes nothing", R"(<qel><module is="m"/></qel>)", "\nmodule is m end; \n"},
    };
    // The body is wrapped in the declaration and the root, and the spaces are counted against that
    // whole document, not against the body.
    for (const TransformCase& c : cases) {
        std::string xml = kDeclaration + "<qel>" + c.body + "</qel>";
        EXPECT_EQ(rewritten(xml), padded(c.qel, xml)) << c.what;
    }
}

// Output starts at the root. An array opened before it does not count as a list, so the integer
// inside ends with "; \n" and no bracket is written. The object after the root has no record, so
// its text stops after "is ". In the malformed row the unknown element a, with no value, still
// writes "; \n" before the wrong end tag stops the reading.
TEST_F(XmlTransform, DocumentsAroundTheRoot) {
    const struct {
        const char* what;
        std::string xml;
        std::string qel;
    } cases[] = {
        {"elements before the root are ignored, those after it are not",
         kDeclaration + R"(<doc><module is="before"/><qel><module is="in"/></qel><object is="after"/></doc>)",
         "\nmodule is in end; \n\nobject after is "},
        {"an array around the root closes nothing", kDeclaration + "<array><qel/></array>", ""},
        {"an array around the root, with content",
         kDeclaration + R"(<array><qel><integer is="1"/></qel></array>)", "1; \n"},
        {"truncated XML keeps the text so far",
         kDeclaration + R"(<qel><module is="m"/><field is="X"><integer is="1"/></field><object is="o)",
         "\nmodule is m end; \nX is 1; \n"},
        {"malformed XML keeps the text so far", kDeclaration + R"(<qel><module is="m"/><a></b></qel>)",
         "\nmodule is m end; \n; \n"},
        {"no root at all", kDeclaration + R"(<doc><module is="m"/></doc>)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewritten(c.xml), padded(c.qel, c.xml)) << c.what;
}

// Buffers not in the XML form are left exactly as they are.
TEST_F(XmlTransform, OnlyABufferBeginningWithTheDeclarationIsRewritten) {
    // Too short, a byte order mark first, a space first, and plain qel: each fails the comparison
    // with <?xml at offset 0.
    for (const std::string& text :
         {std::string(), std::string("<?xm"), std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?><qel/>"),
          std::string(" <?xml version=\"1.0\"?><qel/>"), std::string("module is m end;")})
        EXPECT_EQ(rewritten(text), text);
    // Five bytes are just enough to count as the XML form. They give no qel text, so the whole
    // buffer becomes spaces.
    EXPECT_EQ(rewritten("<?xml"), "     ");
}

// The qel text never outgrows the XML: what would pass the buffer's end is dropped.
TEST_F(XmlTransform, TextPastTheEndIsDropped) {
    // Each module takes 9 bytes of XML and gives 18 of qel. The document has 21 + 5 + 360 + 6 =
    // 392 bytes against 720 of qel, so 21 modules fit whole and the 22nd is cut after 14 bytes.
    // Text that outgrows its source must not spoil XML still to be read.
    std::string body;
    std::string full;
    for (int i = 0; i < 40; ++i) {
        body += "<module/>";
        full += "\nmodule is  end; \n";
    }
    std::string xml = "<?xml version=\"1.0\"?><qel>" + body + "</qel>";
    // Without this the case could stop overflowing after an edit and substr would hide it.
    ASSERT_GT(full.size(), xml.size());
    EXPECT_EQ(rewritten(xml), full.substr(0, xml.size()));
}

// Deep nesting ends the rewrite at the deepest level the counts hold; past 32,766 items a
// list still separates every item.
TEST_F(XmlTransform, TheFormsBounds) {
    // The root takes one level itself, which leaves kXmlLevels - 1 for the arrays. Once the limit
    // is met nothing more is written, neither the integer nor any closing bracket.
    std::string deep = kDeclaration + "<qel>";
    for (int i = 0; i < 2000; ++i)
        deep += "<array>";
    deep += "<integer is=\"1\"/>";
    for (int i = 0; i < 2000; ++i)
        deep += "</array>";
    deep += "</qel>";
    EXPECT_EQ(rewritten(deep), padded(std::string(vessa::text::kXmlLevels - 1, '['), deep));

    // Counting the root and the record, 1022 vectors nest 1024 elements and 1023 nest 1025. The
    // first document comes out complete; the second stops after its opening braces.
    for (int depth : {1022, 1023}) {
        std::string xml = kDeclaration + "<qel>";
        for (int i = 0; i < depth; ++i)
            xml += "<vector>";
        xml += "<record is=\"r\"/>";
        for (int i = 0; i < depth; ++i)
            xml += "</vector>";
        xml += "</qel>";
        std::string qel = std::string(depth, '{');
        // Only the shallower document gets as far as its end tags, and each vector then writes "};
        // \n", even inside another vector.
        if (depth == 1022) {
            qel += "r with end \n";
            for (int i = 0; i < depth; ++i)
                qel += "}; \n";
        }
        EXPECT_EQ(rewritten(xml), padded(qel, xml)) << depth;
    }

    std::string many = kDeclaration + "<qel><array>";
    // An item takes 11 bytes of XML and at most 4 of qel, so none is lost to the end of the buffer
    // and a missing separator can only come from the counting.
    constexpr int kItems = 40000;
    for (int i = 0; i < kItems; ++i)
        many += "<i is=\"1\"/>";
    many += "</array></qel>";
    std::string qel = "[1";
    for (int i = 1; i < kItems; ++i)
        qel += ", \n1";
    qel += "]; \n";
    EXPECT_EQ(rewritten(many), padded(qel, many));
}

// What the buffer object answers is checked before a byte is written.
TEST_F(XmlTransform, BuffersTheRewriteRefuses) {
    const std::string xml = kDeclaration + R"(<qel><module is="m"/></qel>)";
    std::vector<uint8_t> bytes(xml.begin(), xml.end());
    // One registration serves all the cases, since a refused rewrite must leave the bytes as they
    // were.
    uint32_t id = bufferOver(bytes);
    const struct {
        const char* what;
        uint16_t field;
        Value value;
    } cases[] = {
        {"SIZE past the registered size", Q_SIZE, qel::makeInteger(static_cast<int32_t>(xml.size()) + 1)},
        {"SIZE no INTEGER", Q_SIZE, gqTrue},
        {"DATA no POINTER", Q_DATA, gqVoid},
        {"DATA a forged id", Q_DATA, qel::makeValue(qel::kTagPointer, id + 1)},
        {"DATA a null POINTER", Q_DATA, qel::makeValue(qel::kTagPointer, 0)},
    };
    // Both fields are set back to good values first, because the case before left a bad one
    // behind; each refusal then has a single cause.
    for (const auto& c : cases) {
        ASSERT_EQ(run([&] {
                      qel::fqPutField(machine, roots[0], Q_DATA, qel::makeValue(qel::kTagPointer, id));
                      qel::fqPutField(machine, roots[0], Q_SIZE,
                                      qel::makeInteger(static_cast<int32_t>(xml.size())));
                      qel::fqPutField(machine, roots[0], c.field, c.value);
                  }),
                  0);
        EXPECT_EQ(transform(), qel::kRuntimeFailure) << c.what;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), xml) << c.what;
    }
    // Fewer than five bytes are not looked at at all.
    ASSERT_EQ(run([&] {
                  // The same null POINTER was refused above with the full SIZE. With a SIZE of 4
                  // it raises nothing, so the length is judged before DATA is resolved.
                  qel::fqPutField(machine, roots[0], Q_DATA, qel::makeValue(qel::kTagPointer, 0));
                  qel::fqPutField(machine, roots[0], Q_SIZE, qel::makeInteger(4));
              }),
              0);
    EXPECT_EQ(transform(), 0);
    release(id);
}

// Texts written in the XML form as the writer does (QELESCAPESTRING, then
// XMLESCAPESTRING), rewritten and compiled with KERNEL.LoadFileBuffer, come back equal.
TEST_F(XmlTransform, StringsComeBackEqualThroughTheXmlForm) {
    // The last text looks like escapes of both kinds and must come back as literal characters.
    const std::string texts[] = {
        "",
        "plain",
        "say \"hi\" & <go> 'now'",
        "back\\slash \\\" end",
        "tab\tline\nreturn\r bell\x07 del\x7F",
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
        "$FF \\$41 &amp;",
    };
    for (const std::string& text : texts) {
        std::string escaped;
        ASSERT_EQ(run([&] {
                      roots[2] = string(text);
                      Value generator = qel::fqFetch(machine, Q_OXGENERATOR);
                      // The order matters. A quote becomes \" and then \&quot;, the rewrite
                      // decodes that to \" and the compiler reads a quote. With the two sends
                      // swapped, the quote would be &quot; when the qel escape saw it, pass
                      // unchanged, and reach the compiler bare.
                      roots[2] = qel::fqSend(machine, Q_QELESCAPESTRING, generator, {roots[2]});
                      roots[2] = qel::fqSend(machine, Q_XMLESCAPESTRING, generator, {roots[2]});
                      escaped = textOf(roots[2]);
                  }),
                  0)
            << text;
        std::string xml = kDeclaration +
                          "<qel>\n<module is=\"round trip\"/>\n<object is=\"round trip\">"
                          "<record is=\"cURLArchiveEntry\"><field is=\"URL\"><string is=\"" +
                          escaped + "\"/></field></record></object>\n</qel>\n";
        // Compiling uses these same bytes after the rewrite, so the vector has to outlive both
        // steps.
        std::vector<uint8_t> bytes(xml.begin(), xml.end());
        uint32_t id = bufferOver(bytes);
        ASSERT_EQ(transform(), 0) << text;
        std::string back;
        EXPECT_EQ(run([&] {
                      roots[2] = string("round trip.xd");
                      // The size passed is that of the whole buffer, so the compiler also reads
                      // the spaces that fill it after the qel text. The answer is the object the
                      // document describes, whose URL field holds the string.
                      Value loaded = qel::fqSend(machine, Q_LOADFILEBUFFER, qel::fqFetch(machine, Q_KERNEL),
                                                 {roots[2], qel::makeValue(qel::kTagPointer, id),
                                                  qel::makeInteger(static_cast<int32_t>(bytes.size()))});
                      Value url = qel::fqGetField(machine, loaded, Q_URL);
                      back = bytesOf(url);
                  }),
                  0)
            << std::string(bytes.begin(), bytes.end());
        EXPECT_EQ(back, text);
        // The handle is released only after the load, which finds the bytes through the id, and
        // before the vector is destroyed at the end of the iteration.
        release(id);
    }
}

} // namespace
