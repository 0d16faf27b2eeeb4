// PARSE of the HTML and RTF importers through real sends: the buffers and items a document
// gives, the clean-up after a failure, declared encodings converted by the kernel, a PARSE
// inside a PARSE, and files that VOTE claims imported end to end.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "scribl_fixture.h"

namespace scribl_test {
namespace {

using qel::makeInteger;

// Root slots of these tests.
constexpr int kField = 1, kScratch = 2, kItem = 3, kOther = 4;

// Runs the plug-in's PARSE on small HTML and RTF documents and checks what it leaves in the field:
// text, paragraph, style and block buffers compared in hex, and items read back through messages.
// Objects are kept in the root slots and each helper works on those slots, so a test fills
// roots[kField] before it calls parse(). parse() hands back the code raised, and the tests compare
// that code before they read buffers or items. buffer() shows the raw bytes of a buffer, while
// item() fetches one item into roots[kItem] for the field checks that follow.
class Import : public ScriblTest {
  protected:
    void SetUp() override {
        ScriblTest::SetUp();
        roots[kField] = make(S::Q_CTEXT);
        setField(roots[kField], S::Q_CHARACTERSET, makeInteger(0));
    }
    // PARSE of bytes by the parser object (S::Q_OHTMLPARSER or S::Q_ORTFPARSER) into the
    // field in roots[root]; answers the code raised.
    int32_t parse(uint16_t parser, const std::string& bytes, int root = kField, int32_t count = -1) {
        // A negative count stands for the full length, so a test that wants to send a negative
        // count must call send() itself.
        LentBytes& lent = lend(bytes);
        if (count < 0) count = int32_t(bytes.size());
        return send(S::Q_PARSE, fetch(parser), {lent.pointer(), makeInteger(count), roots[root]});
    }
    std::string buffer(uint16_t id, int root = kField) { return hex(bufferData(&roots[root], id)); }
    // The item at position of the field in roots[kField], kept in roots[kItem].
    void item(int32_t position) {
        // Positions start at 1. A failed ASSERT leaves only this helper, and roots[kItem] then
        // keeps the item it held before.
        Value found{};
        ASSERT_EQ(send(S::Q_GETITEMAT, roots[kField], {makeInteger(position)}, &found), 0);
        roots[kItem] = found;
    }
    int32_t itemCount(int root = kField) {
        Value count{};
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void.
        EXPECT_EQ(send(S::Q_COUNTITEMS, roots[root], {}, &count), 0);
        return qel::integerOf(count);
    }
    bool isNone(Value object, uint16_t id) { return field(object, id).tag == qel::kTagNone; }
};

TEST_F(Import, HtmlDocumentsGiveTheirBuffers) {
    ASSERT_EQ(parse(S::Q_OHTMLPARSER, "<p>Hello</p>"), 0);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "48 65 6C 6C 6F 00");
    // Three groups of 16 bytes: the block with its run count of 1, the run at offset 0 in style 0,
    // and the sentinel. The sentinel's offset is 6, the five letters and the NUL.
    EXPECT_EQ(buffer(S::Q_BLOCKBUFFER), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 "
                                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                        "00 00 00 06 00 00 00 00 00 00 00 00 FF FF FF FF");
    // One paragraph (flush left, no tabs) and one 12-point style.
    EXPECT_EQ(buffer(S::Q_PARAGRAPHBUFFER).substr(0, 8), "10 00 00");
    std::string style = buffer(S::Q_STYLEBUFFER);
    // Each byte takes three characters in the hex text, so character 18 is byte 6 of the style
    // record, where the two-byte size follows font, face and colour.
    EXPECT_EQ(style.substr(18, 5), "00 0C") << style;

    // The first row mixes entities that convert with ones that don't: "&AMP;" keeps its letters
    // but loses the semicolon, and the hexadecimal form stays as typed. In the second row "< b >"
    // is swallowed as a tag, which leaves the two spaces around it.
    struct Case {
        const char* document;
        const char* text;
    } cases[] = {
        {"&amp;&AMP;&#65;&#146;&#x41;", "26 26 41 4D 50 41 D5 26 23 78 34 31 3B 00"},
        {"a < b > c", "61 20 20 63 00"},
        {"<ul><li>one</ul>", "A5 20 6F 6E 65 00"},
        {"<pre>\tx</pre>", "CA CA CA CA 78 00"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(parse(S::Q_OHTMLPARSER, c.document), 0) << c.document;
        EXPECT_EQ(buffer(S::Q_TEXTBUFFER), c.text) << c.document;
    }
}

TEST_F(Import, HtmlMakesItemsAndFieldAttributes) {
    ASSERT_EQ(parse(S::Q_OHTMLPARSER, "<title>Notes</title><base href='http://x/'>"
                                      "<a href='a.html'>link</a><img src='p.png' width=30>"),
              0);
    EXPECT_EQ(textOf(field(roots[kField], S::Q_TITLE)), "Notes");
    EXPECT_EQ(textOf(field(roots[kField], S::Q_BASEURL)), "http://x/");
    ASSERT_EQ(itemCount(), 2);
    item(1);
    EXPECT_EQ(textOf(field(roots[kItem], S::Q_HOTTEXT)), "a.html");
    // The range is half open: "link" fills offsets 0 to 3, so the link runs from 0 to 4 and the
    // picture's byte follows at 4.
    EXPECT_EQ(qel::integerOf(field(roots[kItem], S::Q_FROMOFFSET)), 0);
    EXPECT_EQ(qel::integerOf(field(roots[kItem], S::Q_TOOFFSET)), 4);
    item(2);
    EXPECT_EQ(textOf(field(roots[kItem], S::Q_URL)), "p.png");
    EXPECT_EQ(qel::integerOf(field(roots[kItem], S::Q_WIDTH)), 30);
    // The missing attribute stays NONE on the item; the height of 120 shows up only in the
    // picture's run.
    EXPECT_TRUE(isNone(roots[kItem], S::Q_HEIGHT));
    // The picture run: at offset 4, item 2 (style word -3), 30 by 120, alignment 0.
    std::string blocks = buffer(S::Q_BLOCKBUFFER);
    EXPECT_NE(blocks.find("00 00 00 04 FF FF FF FD 00 1E 00 78 00 00 00 00"), std::string::npos) << blocks;
}

TEST_F(Import, RtfDocumentsGiveTheirBuffersAndLinks) {
    ASSERT_EQ(parse(S::Q_ORTFPARSER, "{\\rtf1\\ansi Hello\\par World}"), 0);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "48 65 6C 6C 6F 0D 57 6F 72 6C 64 00 00");
    std::string blocks = buffer(S::Q_BLOCKBUFFER);
    // The last 47 characters are the 16 bytes of the sentinel (32 digits and 15 spaces). Its
    // offset 0x0D is 13, the length of the text buffer with both closing zero bytes.
    EXPECT_EQ(blocks.substr(blocks.size() - 47), "00 00 00 0D 00 00 00 00 00 00 00 00 FF FF FF FF");
    EXPECT_EQ(qel::integerOf(field(roots[kField], S::Q_CHARACTERSET)), 0);

    // Struck text followed by hidden text makes a link: the hidden part becomes HOTTEXT and stays
    // out of the text. "a" is at 0, so "link" covers 1 to 5.
    ASSERT_EQ(parse(S::Q_ORTFPARSER, "{\\rtf1 a{\\strike link}{\\v target} b}"), 0);
    ASSERT_EQ(itemCount(), 1);
    item(1);
    EXPECT_EQ(textOf(field(roots[kItem], S::Q_HOTTEXT)), "target");
    EXPECT_EQ(qel::integerOf(field(roots[kItem], S::Q_FROMOFFSET)), 1);
    EXPECT_EQ(qel::integerOf(field(roots[kItem], S::Q_TOOFFSET)), 5);

    // The language selects character set 1, the code point becomes a double-byte character, and
    // the "?" after it is skipped as the fallback.
    ASSERT_EQ(parse(S::Q_ORTFPARSER, "{\\rtf1\\lang1041 \\u12354?}"), 0);
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), "82 A0 00 00");
    EXPECT_EQ(qel::integerOf(field(roots[kField], S::Q_CHARACTERSET)), 1);
}

TEST_F(Import, FailuresLeaveNoBuffersAndTerminateItems) {
    std::string deep;
    // 256 open tags are too deep for the parser, which answers with a code of its own, different
    // from that of the malformed RTF below.
    for (int n = 0; n < 256; ++n)
        deep += "<b>";
    struct Case {
        uint16_t parser;
        std::string document;
        int32_t code;
    } cases[] = {
        {S::Q_OHTMLPARSER, deep, 0x20000000},
        {S::Q_OHTMLPARSER, "</b></html>x", 0},
        {S::Q_ORTFPARSER, "{\\rtf1 {\\macpict 0a0b}\\pc}", 0x20000001},
        {S::Q_ORTFPARSER, "{\\rtf1 \\'4}", 0x20000001},
        {S::Q_ORTFPARSER, "no brace", 0x20000001},
        {S::Q_ORTFPARSER, "{\\rtf1 a}}", 0x20000001},
    };
    for (const Case& c : cases) {
        roots[kField] = make(S::Q_CTEXT);
        LentBytes& lent = lend(c.document);
        int32_t code = send(S::Q_PARSE, fetch(c.parser),
                            {lent.pointer(), makeInteger(int32_t(lent.bytes.size())), roots[kField]});
        EXPECT_EQ(code, c.code) << c.document;
        // Checked before the successful case is skipped, so the bytes must come back after success
        // and failure alike.
        EXPECT_EQ(lent.text(), c.document) << "the document's bytes are back";
        if (c.code == 0) continue;
        for (uint16_t id : {S::Q_TEXTBUFFER, S::Q_PARAGRAPHBUFFER, S::Q_STYLEBUFFER, S::Q_BLOCKBUFFER})
            EXPECT_TRUE(isNone(roots[kField], id)) << c.document;
        if (itemCount() > 0) { // the picture's data buffer was terminated
            item(1);
            roots[kOther] = field(roots[kItem], S::Q_PICTUREDATA);
            EXPECT_EQ(qel::integerOf(field(roots[kOther], S::Q_DATASIZE)), 0);
            EXPECT_TRUE(isNone(roots[kOther], S::Q_BUFFER));
        }
    }
    // count below 0 or beyond the POINTER's bytes.
    EXPECT_EQ(parse(S::Q_OHTMLPARSER, "<p>x", kField, 99), 0x20000001);
    // Sent directly, since parse() would turn -1 into the real length.
    LentBytes& lent = lend("{\\rtf1 x}");
    EXPECT_EQ(send(S::Q_PARSE, fetch(S::Q_ORTFPARSER), {lent.pointer(), makeInteger(-1), roots[kField]}),
              0x20000001);
}

TEST_F(Import, DeclaredEncodingsConvertThroughTheKernel) {
    struct Case {
        std::string document;
        const char* text;
        int32_t characterSet;
    } cases[] = {
        {"<meta content='text/html; charset=utf-8'>\xC3\xA9&eacute;<pre> </pre>", "8E 8E CA 00", 0},
        {"<meta content='text/html; charset=windows-1252'>\xE9&#8364;", "8E DB 00", 0},
        {"<meta content='text/html; charset=windows-1251'>\xC0&#1041;<ol><li>x</ol>", "80 81 31 2E 20 78 00",
         7},
        {"<meta content='text/html; charset=Shift_JIS'>\x82\xA0&#12354;", "82 A0 82 A0 00", 1},
    };
    for (const Case& c : cases) {
        // A new field for each document, so that no CHARACTERSET is carried over from the case
        // before.
        roots[kField] = make(S::Q_CTEXT);
        ASSERT_EQ(parse(S::Q_OHTMLPARSER, c.document), 0) << c.document;
        EXPECT_EQ(buffer(S::Q_TEXTBUFFER), c.text) << c.document;
        EXPECT_EQ(qel::integerOf(field(roots[kField], S::Q_CHARACTERSET)), c.characterSet) << c.document;
    }
    // Mac Vietnamese has no converter.
    EXPECT_EQ(parse(S::Q_OHTMLPARSER, "<meta content='charset=windows-1258'>x"), 0x20000001);
}

TEST_F(Import, ParseInsideParseLeavesTheOuterImportAlone) {
    // The field already holds an item whose INITIALIZE imports another document into
    // another field, while the outer PARSE runs. The item is the harness's: for this test
    // the plug-in's INITIALIZE is the harness's message, which the item answers.
    roots[kOther] = make(S::Q_CTEXT);
    roots[kScratch] = fetch(S::Q_OHTMLPARSER);
    Value parseMessage = fetch(S::Q_PARSE);
    LentBytes& inner = lend("<p>inner <b>text</b></p>");
    ASSERT_EQ(run([&] {
                  roots[kItem] = qel::fqCreate(machine, Q_CNESTEDIMPORTITEM);
                  qel::fqPutField(machine, roots[kItem], Q_WITHPARSER, roots[kScratch]);
                  qel::fqPutField(machine, roots[kItem], Q_WITHMESSAGE, parseMessage);
                  qel::fqPutField(machine, roots[kItem], Q_WITHBYTES, inner.pointer());
                  qel::fqPutField(machine, roots[kItem], Q_WITHCOUNT,
                                  makeInteger(int32_t(inner.bytes.size())));
                  qel::fqPutField(machine, roots[kItem], Q_WITHFIELD, roots[kOther]);
              }),
              0);
    ASSERT_EQ(send(S::Q_APPENDITEM, roots[kField], {roots[kItem]}), 0);
    Value harnessInitialize{};
    ASSERT_EQ(run([&] { harnessInitialize = qel::fqFetch(machine, Q_INITIALIZE); }), 0);
    qel::ModuleRecord* module = fqGetModule("EditScribl");
    ASSERT_NE(module, nullptr);
    Value kept = module->references[S::Q_INITIALIZE];
    module->references[S::Q_INITIALIZE] = harnessInitialize; // a message record: it never moves
    // The code is only stored here and asserted after the next line, so that a failure can't leave
    // the module with the harness's INITIALIZE in its table.
    int32_t code = parse(S::Q_OHTMLPARSER, "<p>outer <i>words</i></p>");
    module->references[S::Q_INITIALIZE] = kept;
    ASSERT_EQ(code, 0);
    Value done{};
    ASSERT_EQ(run([&] { done = qel::fqGetField(machine, roots[kItem], Q_WASDONE); }), 0);
    EXPECT_EQ(done.tag, qel::kTagBoolean);
    auto bytes = [](const char* text) {
        // The extra byte takes in the closing NUL, which the text buffer holds too.
        return hex(std::vector<uint8_t>(text, text + std::strlen(text) + 1));
    };
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER), bytes("outer words"));
    EXPECT_EQ(buffer(S::Q_TEXTBUFFER, kOther), bytes("inner text"));
    // Each field has its own runs: outer plain and italic, inner plain and bold.
    EXPECT_EQ(bufferData(&roots[kField], S::Q_STYLEBUFFER)[2], 0);
    // Style records are 16 bytes long with the face at byte 2, so this is the face of the second
    // style: 2 is italic, 1 is bold.
    EXPECT_EQ(bufferData(&roots[kField], S::Q_STYLEBUFFER)[16 + 2], 2);
    EXPECT_EQ(bufferData(&roots[kOther], S::Q_STYLEBUFFER)[16 + 2], 1);
}

TEST_F(Import, GeneratedFilesAreClaimedAndImported) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::string folder = ::testing::TempDir() + "scribl_import_" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0700);
    struct Case {
        const char* name;
        std::string bytes;
        uint16_t parser;
        const char* text;
    } cases[] = {
        {"doc.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24 Caf\\'e9\\par}",
         S::Q_ORTFPARSER, "43 61 66 8E 0D 00 00"},
        {"doc.html", "<html><body><h1>Title</h1><p>Body</p></body></html>", S::Q_OHTMLPARSER,
         "54 69 74 6C 65 42 6F 64 79 00"},
    };
    for (const Case& c : cases) {
        std::string path = folder + c.name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // VOTE gets its path.
        std::ofstream(path, std::ios::binary) << c.bytes;
        Value vote{};
        run([&] { roots[kScratch] = string(path); });
        ASSERT_EQ(send(S::Q_VOTE, fetch(S::Q_OTEXTOPENER), {roots[kScratch]}, &vote), 0);
        EXPECT_EQ(qel::integerOf(vote), 2) << c.name;
        std::ifstream file(path, std::ios::binary);
        // PARSE gets the bytes read back here; the opener is asked only for its vote.
        std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        roots[kField] = make(S::Q_CTEXT);
        ASSERT_EQ(parse(c.parser, read), 0) << c.name;
        EXPECT_EQ(buffer(S::Q_TEXTBUFFER), c.text) << c.name;
        std::remove(path.c_str());
    }
    // rmdir removes only an empty folder, which is why each case deletes its file first.
    rmdir(folder.c_str());
}

} // namespace
} // namespace scribl_test
