// The expat parse over a recording sink: which events each document gives, the
// leading-space rule, the refused encodings, and a sink that stops the parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/xml_events.h"

namespace {

// Records every event as a line; stops (answers false) at the event numbered stopAt.
class RecordingSink final : public markly::XmlEventSink {
  public:
    std::vector<std::string> events;
    // Events are numbered from 1, so -1 never matches and the sink takes them all.
    int stopAt = -1;

    // One callback gives several events: the element, then each of its attributes. The array
    // alternates names and values and ends with a null name. A stop at any of them ends the loop,
    // so the remaining attributes are not recorded.
    bool startElement(std::string_view name, const XML_Char** attributes) override {
        bool goOn = note("START " + std::string(name));
        for (const XML_Char** pair = attributes; goOn && pair[0] != nullptr; pair += 2)
            goOn = note("ATTRIBUTE " + std::string(pair[0]) + "=" + pair[1]);
        return goOn;
    }
    bool endElement(std::string_view name) override { return note("END " + std::string(name)); }
    bool characterData(std::string_view text) override { return note("TEXT [" + std::string(text) + "]"); }
    bool processingInstruction(std::string_view target, std::string_view data) override {
        return note("PI " + std::string(target) + " [" + std::string(data) + "]");
    }
    bool comment(std::string_view text) override { return note("COMMENT [" + std::string(text) + "]"); }
    bool startCDataSection() override { return note("CDATA{"); }
    bool endCDataSection() override { return note("}CDATA"); }

  private:
    // The event is stored before the test, so the one that stops the parse is in the list. Only
    // that exact number answers false; an event wrongly delivered later would be added to the list
    // and show up in the comparison.
    bool note(std::string event) {
        events.push_back(std::move(event));
        return static_cast<int>(events.size()) != stopAt;
    }
};

// The status is 0 for a parse that succeeded and otherwise the parser's error code.
struct Outcome {
    int32_t status;
    std::vector<std::string> events;
};

// Parses document in one final piece, the leading-space flag clear at the start.
Outcome parse(const std::string& document, int stopAt = -1) {
    // The flag is a global that keeps its value between parses, so clearing it makes a result
    // independent of the tests run before.
    markly::gIsLeadingSpace = false;
    RecordingSink sink;
    sink.stopAt = stopAt;
    markly::XmlParse parse(sink);
    EXPECT_TRUE(parse.ok());
    bool parsed = parse.feed(document.data(), static_cast<int32_t>(document.size()), true);
    // The parse must report a stop by the sink exactly when the event numbered stopAt was reached,
    // and never for the default -1.
    EXPECT_EQ(parse.stoppedBySink(), stopAt > 0 && static_cast<int>(sink.events.size()) >= stopAt);
    return Outcome{parsed ? 0 : parse.errorCode(), sink.events};
}

struct Case {
    const char* what;
    std::string document;
    int32_t status;
    std::vector<std::string> events;
};

class Documents : public ::testing::TestWithParam<Case> {};

TEST_P(Documents, GiveTheirEvents) {
    Outcome outcome = parse(GetParam().document);
    EXPECT_EQ(outcome.status, GetParam().status) << GetParam().what;
    EXPECT_EQ(outcome.events, GetParam().events) << GetParam().what;
}

// The XML declaration gives no event, though other instructions do, split at the first space into
// target and data. Documents that fail keep the events delivered before the error. Text reaches
// the sink as UTF-8 whatever the document's encoding, so the Latin-1 byte E9 arrives as C3 A9.
INSTANTIATE_TEST_SUITE_P(
    Events, Documents,
    ::testing::Values(
        Case{"indented text loses the whitespace after tags",
             "<a>\n  <b>\n\t  hello\n  world</b>\n</a>",
             0,
             {"START a", "START b", "TEXT [hello]", "TEXT [\r]", "TEXT [  world]", "END b", "END a"}},
        Case{"three attributes in document order",
             "<e z=\"1\" a='2' m=\"3\"/>",
             0,
             {"START e", "ATTRIBUTE z=1", "ATTRIBUTE a=2", "ATTRIBUTE m=3", "END e"}},
        Case{"processing instruction and comment",
             "<?xml version=\"1.0\"?><?go now please?><r><!-- note --></r>",
             0,
             {"PI go [now please]", "START r", "COMMENT [ note ]", "END r"}},
        Case{"CDATA section",
             "<r><![CDATA[x<y]]></r>",
             0,
             {"START r", "CDATA{", "TEXT [x<y]", "}CDATA", "END r"}},
        Case{"a declared encoding expat does not know is refused",
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>",
             XML_ERROR_UNKNOWN_ENCODING,
             {}},
        Case{"Latin-1 is one expat knows",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>",
             0,
             {"START r", "TEXT [\xC3\xA9]", "END r"}},
        Case{"a mismatched tag", "<a><b></a>", XML_ERROR_TAG_MISMATCH, {"START a", "START b"}},
        Case{"a document that ends early", "<a><b>", XML_ERROR_NO_ELEMENTS, {"START a", "START b"}},
        Case{"no document at all", "", XML_ERROR_NO_ELEMENTS, {}},
        Case{"the mark is read as no text", "\xEF\xBB\xBF<r>x</r>", 0, {"START r", "TEXT [x]", "END r"}}));

TEST(LeadingSpace, ALoneLineFeedIsACarriageReturnOnceTextHasBegun) {
    // Expat hands over a line feed apart from the text around it, so these seven characters arrive
    // as three pieces, and the middle one is turned into "\r".
    Outcome outcome = parse("<p>one\ntwo</p>");
    EXPECT_EQ(outcome.events,
              (std::vector<std::string>{"START p", "TEXT [one]", "TEXT [\r]", "TEXT [two]", "END p"}));
    // Right after a tag the lone line feed is leading space and vanishes.
    outcome = parse("<p>\none</p>");
    EXPECT_EQ(outcome.events, (std::vector<std::string>{"START p", "TEXT [one]", "END p"}));
}

TEST(LeadingSpace, TheFlagCarriesFromOneParseToTheNext) {
    parse("<a/>");
    // The document ended with a tag, and the end of the parse does not clear the flag.
    ASSERT_TRUE(markly::gIsLeadingSpace);
    RecordingSink sink;
    // Built directly and not through parse(), which would clear the flag first.
    markly::XmlParse second(sink);
    std::string text = "<r/>";
    ASSERT_TRUE(second.feed(text.data(), static_cast<int32_t>(text.size()), true));
    EXPECT_TRUE(markly::gIsLeadingSpace);
}

TEST(StoppingSinks, NoEventFollowsTheOneThatStopped) {
    const std::string document = "<a x=\"1\" y=\"2\"><b>t</b><!--c--></a>";
    std::vector<std::string> all = parse(document).events;
    // START a, its two attributes, START b, the text, END b, the comment and END a.
    ASSERT_EQ(all.size(), 8u);
    // Stopping at 2 falls inside the start callback of a: START a and ATTRIBUTE x=1 are kept and
    // ATTRIBUTE y=2 must not follow.
    for (int stopAt = 1; stopAt <= static_cast<int>(all.size()); ++stopAt) {
        Outcome outcome = parse(document, stopAt);
        EXPECT_EQ(outcome.events, std::vector<std::string>(all.begin(), all.begin() + stopAt)) << stopAt;
        // Stopping at the very last event counts as a failed parse too, although the document was
        // complete.
        EXPECT_NE(outcome.status, 0) << stopAt;
    }
}

TEST(Chunks, APieceAtATimeGivesTheSameEvents) {
    const std::string document = "<list><item n=\"1\">first</item><item n=\"2\">second</item></list>";
    // Taken before the local variable named parse hides the function.
    std::vector<std::string> whole = parse(document).events;
    markly::gIsLeadingSpace = false;
    RecordingSink sink;
    markly::XmlParse parse(sink);
    // Pieces of five bytes cut through tags and texts alike: the first is "<list", without its
    // closing bracket, and the word "first" is cut after "fi".
    for (size_t at = 0; at < document.size(); at += 5) {
        std::string piece = document.substr(at, 5);
        ASSERT_TRUE(parse.feed(piece.data(), static_cast<int32_t>(piece.size()), false));
    }
    // An empty last piece tells the parser that the document is complete.
    ASSERT_TRUE(parse.feed(nullptr, 0, true));
    // Cutting can split a text into more events but cannot lose any.
    EXPECT_EQ(sink.events.size() >= whole.size(), true);
    // Character data may arrive split; joined, the texts match.
    auto joined = [](const std::vector<std::string>& events) {
        std::string all;
        for (const std::string& event : events)
            all += event.rfind("TEXT [", 0) == 0 ? event.substr(6, event.size() - 7) : "|" + event + "|";
        return all;
    };
    EXPECT_EQ(joined(sink.events), joined(whole));
}

} // namespace
