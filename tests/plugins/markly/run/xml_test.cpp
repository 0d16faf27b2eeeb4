// The XML plug-in through real sends: documents the tests write, parsed from files and
// from URL buffers into a recording handler (harness unit gridle.q), a handler raising at
// every event, the read buffer's life, escapes and file tests.
#include "plugin_fixture.h"

#define QEL_STUB_QUALIFIED
#include "RunMarkly_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace markly_test {
namespace {

namespace X = qel_module_RunMarkly;
using namespace plugin_test;

// Drives the XML plug-in by sending messages to objects kept in numbered root slots, then compares
// the texts a scripted handler recorded with the expected ones. A test usually calls freshHandler,
// then parseFile or parseBuffer, then reads calls(). SetUp initializes the tool's read buffer and
// TearDown terminates it; file parses and escapes depend on that buffer, while URL buffer parses
// do not. Tests that make a parse fail also look at the number of open descriptors, or at which
// events were still delivered.
constexpr int kTool = 0, kParser = 1, kHandler = 2, kBuffer = 3, kOther = 4;
const std::string kMark = "\xEF\xBB\xBF";

// RECORD appends the text before it compares it with FAILAT, so the call that raises is itself the
// last entry in CALLS. FAILAT is matched against the whole recorded text, "START a" for example,
// not against a position.
constexpr char kScript[] = R"(module MarklyTestScript: 0;

-- A handler recording each message as a text in CALLS, marked when its first argument is
-- not the parser in PARSER, and raising FAILCODE at the call FAILAT.
class cRecordingXMLHandler is RunMarkly!cXMLHandler; has
    CALLS;
    FAILAT;
    FAILCODE;
    PARSER;
    RECORD(call) do
        if self.CALLS = void then self.CALLS := [call]; else self.CALLS := self.CALLS + [call]; end;
        if call = self.FAILAT then KERNEL.Signal(self.FAILCODE); end;
    end;
    NOTE(xml, call) do
        if xml = self.PARSER then self.RECORD(call); else self.RECORD("STRANGER " + call); end;
    end;
    INITIALIZE(xml) do self.NOTE(xml, "INITIALIZE"); end;
    STARTELEMENT(xml, name) do self.NOTE(xml, "START " + name); end;
    ELEMENTATTRIBUTE(xml, name, value) do self.NOTE(xml, "ATTRIBUTE " + name + "=" + value); end;
    ENDELEMENT(xml, name) do self.NOTE(xml, "END " + name); end;
    CHARACTERDATA(xml, text) do self.NOTE(xml, "TEXT [" + text + "]"); end;
    PROCESSINGINSTRUCTION(xml, target, data) do self.NOTE(xml, "PI " + target + " [" + data + "]"); end;
    COMMENT(xml, text) do self.NOTE(xml, "COMMENT [" + text + "]"); end;
    STARTCDATASECTION(xml) do self.NOTE(xml, "CDATA{"); end;
    ENDCDATASECTION(xml) do self.NOTE(xml, "}CDATA"); end;
    TERMINATE(xml) do self.NOTE(xml, "TERMINATE"); end;
end;

-- A busy cursor counting its turns in TURNS.
class cCountingCursor is RunMarkly!cXMLBusyCursor; has
    TURNS;
    IDLE() do if self.TURNS = void then self.TURNS := 1; else self.TURNS := self.TURNS + 1; end; end;
end;
)";

// The slots are reused within a test: making a new object in a slot replaces what the slot held
// before.
class Xml : public PluginTest {
  protected:
    Xml() : PluginTest("RunMarkly", kScript, "MarklyTestScript") {}
    void SetUp() override {
        PluginTest::SetUp();
        fetch(kTool, X::Q_OXMLTOOL);
        ASSERT_EQ(send(kTool, X::Q_INITIALIZEBUFFER).code, 0);
    }
    // Sent even if the test has terminated the buffer itself, since a second terminate does
    // nothing. It goes before the base class's TearDown because it still needs the tool in its
    // slot.
    void TearDown() override {
        send(kTool, X::Q_TERMINATEBUFFER);
        PluginTest::TearDown();
    }
    // A new instance of the harness's class id in root.
    void makeHost(int root, uint16_t classId) {
        // A failed ASSERT leaves only this helper; the calling test goes on and its later checks
        // run as well.
        ASSERT_EQ(run([&] { roots[root] = qel::fqCreate(machine, classId); }), 0);
    }
    // A fresh parser and recording handler that raises code at the call failAt.
    void freshHandler(const std::string& failAt = "", int32_t code = 0) {
        // Both objects are new on each call, so CALLS starts out void and holds nothing from an
        // earlier parse.
        make(kParser, X::Q_CXML);
        makeScripted(kHandler, "cRecordingXMLHandler");
        // PARSER must be set before a parse starts: NOTE compares the first argument with it and
        // would otherwise mark the records with STRANGER.
        ASSERT_EQ(run([&] { qel::fqPutField(machine, roots[kHandler], Q_PARSER, roots[kParser]); }), 0);
        // With no failAt the two fields stay unset, so no recorded text matches and the handler
        // never raises.
        if (!failAt.empty()) {
            setField(kHandler, host(Q_FAILAT), text(failAt));
            setField(kHandler, host(Q_FAILCODE), integer(code));
        }
    }
    std::vector<std::string> calls() { return texts(kHandler, host(Q_CALLS)); }
    Outcome parseFile(const std::string& path) {
        return send(kParser, X::Q_PARSEFILE, {rooted(kHandler), text(path)});
    }
    // Wraps the lent bytes in a harness object with a DATA pointer and a SIZE in bytes. It takes
    // over slot kBuffer, so a test that keeps something else there, as the busy cursor test keeps
    // its stage, cannot call it without losing that object.
    Outcome parseBuffer(const std::string& bytes) {
        LentBytes& lent = lend(bytes);
        makeHost(kBuffer, Q_CGIVENURLBUFFER);
        setField(kBuffer, host(Q_DATA), value(lent.pointer()));
        setField(kBuffer, host(Q_SIZE), integer(static_cast<int32_t>(bytes.size())));
        return send(kParser, X::Q_PARSEURLBUFFER, {rooted(kHandler), rooted(kBuffer)});
    }
    // Uses the same file name on each call, so a test has one document on disk at a time and must
    // parse it before writing the next.
    std::string written(const std::string& document) {
        std::filesystem::path path = folder / "document.xml";
        writeFile(path, document);
        return path.string();
    }
};

// The status is the integer a parse answers, which is separate from the code of the send: a
// malformed document still gives code 0.
struct DocumentCase {
    const char* what;
    std::string document;
    int32_t status;
    std::vector<std::string> events; // between INITIALIZE and TERMINATE
};

// In the first document the whitespace after <b> is dropped, giving "hello"; the line feed after
// it follows text, not a tag, and arrives as "\r", and the two spaces before "world" stay. The
// statuses 18, 7 and 3 are expat's codes for an unknown encoding, a mismatched tag and a document
// without a complete element.
const DocumentCase kDocuments[] = {
    {"indented text",
     "<a>\n  <b>\n\t  hello\n  world</b>\n</a>\n",
     0,
     {"START a", "START b", "TEXT [hello]", "TEXT [\r]", "TEXT [  world]", "END b", "END a"}},
    {"attributes in document order",
     "<e z=\"1\" a='two' m=\"&lt;3\"/>",
     0,
     {"START e", "ATTRIBUTE z=1", "ATTRIBUTE a=two", "ATTRIBUTE m=<3", "END e"}},
    {"processing instruction and comment",
     "<?xml version=\"1.0\"?><?go now?><r><!-- note --></r>",
     0,
     {"PI go [now]", "START r", "COMMENT [ note ]", "END r"}},
    {"CDATA", "<r><![CDATA[x<y]]></r>", 0, {"START r", "CDATA{", "TEXT [x<y]", "}CDATA", "END r"}},
    {"the byte-order mark", kMark + "<r>\xC3\xA9</r>", 0, {"START r", "TEXT [\xC3\xA9]", "END r"}},
    {"windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>", 18, {}},
    {"malformed", "<a><b></a>", 7, {"START a", "START b"}},
    {"ends early", "<a>", 3, {"START a"}},
};

TEST_F(Xml, FilesAndBuffersGiveTheirEvents) {
    for (const DocumentCase& c : kDocuments) {
        std::vector<std::string> expected{"INITIALIZE"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        // TERMINATE is expected for the failing documents too: a parse error ends the events early
        // but not the closing message.
        expected.push_back("TERMINATE");
        freshHandler();
        Outcome file = parseFile(written(c.document));
        EXPECT_EQ(file.code, 0) << c.what;
        EXPECT_EQ(file.answer, qel::makeInteger(c.status)) << c.what;
        EXPECT_EQ(calls(), expected) << c.what << " (file)";
        // A second handler is needed here, because the first already holds the events of the file
        // parse.
        freshHandler();
        Outcome buffer = parseBuffer(c.document);
        EXPECT_EQ(buffer.code, 0) << c.what;
        EXPECT_EQ(buffer.answer, qel::makeInteger(c.status)) << c.what;
        EXPECT_EQ(calls(), expected) << c.what << " (buffer)";
    }
}

TEST_F(Xml, AMissingFileIsStatusOneBetweenInitializeAndTerminate) {
    freshHandler();
    int before = openDescriptors();
    // No file is written under this name, so opening it fails; the handler is still told of the
    // start and the end.
    Outcome outcome = parseFile((folder / "missing.xml").string());
    EXPECT_EQ(outcome.answer, qel::makeInteger(1));
    EXPECT_EQ(calls(), (std::vector<std::string>{"INITIALIZE", "TERMINATE"}));
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(Xml, FilesOfWholeBuffersParseToTheirEnd) {
    // The read buffer holds 32768 bytes, so these sizes fill it exactly once, exactly twice, and
    // once with a single byte left over. At exact multiples the end of the file shows only on a
    // further read that brings nothing.
    for (size_t size : {size_t(32768), size_t(65536), size_t(32769)}) {
        // The 7 is the length of "<r>" and "</r>" together, so the document has exactly the size
        // wanted.
        std::string document = "<r>" + std::string(size - 7, 'x') + "</r>";
        ASSERT_EQ(document.size(), size);
        freshHandler();
        Outcome outcome = parseFile(written(document));
        EXPECT_EQ(outcome.answer, qel::makeInteger(0)) << size;
        std::vector<std::string> seen = calls();
        // The least possible is INITIALIZE, START, one TEXT, END and TERMINATE; the text may come
        // in several pieces, which is why the lengths are summed.
        ASSERT_GE(seen.size(), 5u) << size;
        EXPECT_EQ(seen[1], "START r");
        EXPECT_EQ(seen[seen.size() - 2], "END r");
        // Each record wraps its piece in "TEXT [" and "]", 7 characters that are taken off again.
        // For size 32769 the pieces must add up to 32762.
        size_t text = 0;
        for (const std::string& call : seen)
            if (call.rfind("TEXT [", 0) == 0) text += call.size() - 7;
        EXPECT_EQ(text, size - 7) << size;
    }
}

TEST_F(Xml, AHandlerRaisingAtAnyEventStopsTheParseWithItsCode) {
    const std::string document = "<?pi x?><a k=\"v\">t<!--c--><![CDATA[d]]></a>";
    // A first run without raising gives the full list of events, which then serves both as the
    // failure points and as the expected prefixes.
    freshHandler();
    ASSERT_EQ(parseFile(written(document)).answer, qel::makeInteger(0));
    const std::vector<std::string> all = calls();
    // INITIALIZE, the instruction, START, ATTRIBUTE, a text, the comment, CDATA{, a text, }CDATA,
    // END and TERMINATE. No two are alike, which the loop relies on: FAILAT matches by text, so a
    // repeated event would raise at its first occurrence.
    ASSERT_EQ(all.size(), 11u);
    for (bool fromFile : {true, false}) {
        for (size_t at = 0; at < all.size(); ++at) {
            // The code differs for each position, so the outcome proves that this very raise came
            // through and not some general failure.
            freshHandler(all[at], 6060 + static_cast<int32_t>(at));
            int before = openDescriptors();
            Outcome outcome = fromFile ? parseFile(written(document)) : parseBuffer(document);
            EXPECT_EQ(outcome.code, 6060 + static_cast<int32_t>(at)) << all[at];
            // The list ends with the raising call itself. After a raise nothing more is sent to
            // the handler, TERMINATE included.
            EXPECT_EQ(calls(), std::vector<std::string>(all.begin(), all.begin() + at + 1)) << all[at];
            // A raise in the middle of a file parse must still close the file.
            EXPECT_EQ(openDescriptors(), before) << all[at];
        }
    }
}

TEST_F(Xml, StartTagsTurnTheStagesBusyCursor) {
    freshHandler();
    make(kBuffer, X::Q_CXMLSTAGE);
    makeScripted(kOther, "cCountingCursor");
    // The parser reaches the cursor in two steps: its RUNTIME is the stage, and the stage's CURSOR
    // is the counting cursor.
    setField(kBuffer, X::Q_CURSOR, rooted(kOther));
    setField(kParser, X::Q_RUNTIME, rooted(kBuffer));
    ASSERT_EQ(parseFile(written("<a><b/><c>x</c></a>")).answer, qel::makeInteger(0));
    // One turn for each of the start tags a, b and c; end tags and the text add none.
    EXPECT_EQ(field(kOther, host(Q_TURNS)), qel::makeInteger(3));
}

TEST_F(Xml, URLBuffersAreCheckedAgainstTheirEntry) {
    // Each row has one thing wrong. The lent text "<r/>" has 4 bytes, so a size of 5 is the
    // smallest that reaches beyond it, and the null pointer comes with a size that would otherwise
    // fit.
    struct Case {
        const char* what;
        bool nullData;
        int32_t size;
        int32_t code;
    } cases[] = {
        {"a null data pointer", true, 4, qel::kOutOfMemory},
        {"a negative size", false, -1, qel::kRuntimeFailure},
        {"a size beyond the entry", false, 5, qel::kRuntimeFailure},
    };
    for (const Case& c : cases) {
        freshHandler();
        LentBytes& lent = lend("<r/>");
        makeHost(kBuffer, Q_CGIVENURLBUFFER);
        setField(kBuffer, host(Q_DATA),
                 value(c.nullData ? qel::makeValue(qel::kTagPointer, 0) : lent.pointer()));
        setField(kBuffer, host(Q_SIZE), integer(c.size));
        EXPECT_EQ(send(kParser, X::Q_PARSEURLBUFFER, {rooted(kHandler), rooted(kBuffer)}).code, c.code)
            << c.what;
        // The buffer is refused before the handler hears anything, so not even INITIALIZE is
        // recorded.
        EXPECT_TRUE(calls().empty()) << c.what;
    }
}

TEST_F(Xml, TheReadBufferLivesFromInitializeToTerminate) {
    EXPECT_EQ(send(kTool, X::Q_GETBUFFERSIZE).answer, qel::makeInteger(32768));
    Outcome buffer = send(kTool, X::Q_GETBUFFER);
    EXPECT_EQ(buffer.answer.tag, qel::kTagPointer);
    EXPECT_NE(buffer.answer.payload, 0u);
    // From here the tool has no buffer: its size is 0 and its address null, and the two operations
    // that need it raise instead of answering.
    ASSERT_EQ(send(kTool, X::Q_TERMINATEBUFFER).code, 0);
    EXPECT_EQ(send(kTool, X::Q_GETBUFFERSIZE).answer, qel::makeInteger(0));
    EXPECT_EQ(send(kTool, X::Q_GETBUFFER).answer, qel::makeValue(qel::kTagPointer, 0));
    EXPECT_EQ(send(kTool, X::Q_ESCAPETEXT, {text("<")}).code, qel::kOutOfMemory);
    freshHandler();
    EXPECT_EQ(parseFile(written("<r/>")).code, qel::kOutOfMemory);
    // The URL buffer parse does not need it.
    freshHandler();
    EXPECT_EQ(parseBuffer("<r/>").answer, qel::makeInteger(0));
    // Terminating twice does nothing; initializing twice keeps one buffer.
    EXPECT_EQ(send(kTool, X::Q_TERMINATEBUFFER).code, 0);
    // TearDown expects nothing special of this test, but the buffer is set up again to show that
    // it can come back after a terminate.
    ASSERT_EQ(send(kTool, X::Q_INITIALIZEBUFFER).code, 0);
    ASSERT_EQ(send(kTool, X::Q_INITIALIZEBUFFER).code, 0);
    EXPECT_EQ(send(kTool, X::Q_GETBUFFERSIZE).answer, qel::makeInteger(32768));
}

TEST_F(Xml, EscapeTextByMode) {
    const std::string all = "a<&'\">";
    // Without a mode, or with 9, the text comes out as in mode 0; a mode that is a text raises. A
    // text of 32768 bytes, the size of the read buffer, is the longest accepted, and one byte more
    // raises.
    struct Case {
        std::optional<Arg> mode;
        std::string text;
        int32_t code;
        std::string result;
    } cases[] = {
        {std::nullopt, all, 0, "a&lt;&amp;&apos;\">"},
        {integer(1), all, 0, "a&lt;&amp;&apos;&quot;>"},
        {integer(2), all + "]]>", 0, "a&lt;&amp;&apos;\">]]&gt;"},
        {integer(3), all, 0, "a&lt;&&apos;\"&gt;"},
        {integer(9), all, 0, "a&lt;&amp;&apos;\">"},
        {text("1"), all, qel::kRuntimeFailure, ""},
        {std::nullopt, std::string(32768, '<'), 0, ""},
        {std::nullopt, std::string(32769, 'a'), qel::kRuntimeFailure, ""},
    };
    for (const Case& c : cases) {
        std::vector<Arg> arguments{text(c.text)};
        // An empty mode sends the text alone, which is a different message from one carrying mode
        // 0.
        if (c.mode) arguments.push_back(*c.mode);
        Outcome outcome = send(kTool, X::Q_ESCAPETEXT, arguments);
        EXPECT_EQ(outcome.code, c.code) << c.text.substr(0, 20);
        // A send that raised has no text to compare.
        if (c.code != 0) continue;
        ASSERT_TRUE(outcome.bytes.has_value());
        // Only the row of 32768 '<' has this length. Each becomes the four bytes of "&lt;", 131072
        // in all, so the answer can be larger than the read buffer; the row's empty result is not
        // used.
        if (c.text.size() == 32768)
            EXPECT_EQ(outcome.bytes->size(), 32768u * 4);
        else
            EXPECT_EQ(*outcome.bytes, c.result);
    }
}

TEST_F(Xml, TestFileTellsWhetherAFileOpens) {
    writeFile(folder / "here.xml", "<r/>");
    int before = openDescriptors();
    make(kParser, X::Q_CXML);
    EXPECT_EQ(send(kParser, X::Q_TESTFILE, {text((folder / "here.xml").string())}).answer, gqTrue);
    EXPECT_EQ(send(kParser, X::Q_TESTFILE, {text((folder / "gone.xml").string())}).answer, gqFalse);
    // The slash and 1023 letters make a path of 1024 bytes, which raises instead of answering
    // false like a file that is merely absent.
    EXPECT_EQ(send(kParser, X::Q_TESTFILE, {text("/" + std::string(1023, 'p'))}).code, qel::kRuntimeFailure);
    // Testing a file opens it, so the count shows that it was closed again.
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
} // namespace markly_test
