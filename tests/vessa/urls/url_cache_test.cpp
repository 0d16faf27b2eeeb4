// File streams, the URL cache's session and file names, base comparison and the scheme
// test, through real sends.

#include <toolbox/date_time.h>

#include "qel/handles.h"
#include "sends.h"
#include "urls/file_stream.h"

namespace {

using qel::Value;
using urltest::Answer;
using urltest::Argument;
using Scratch = harness::ScratchFolder;

// Each test creates its object once and then sends to it repeatedly, so state left by one send,
// such as a counter or a field, carries into the next.
class URLCache : public urltest::SendTest {
  protected:
    // send() writes its arguments from roots[0] up and setFieldOf() goes through roots[5], so an
    // object in a lower slot could be overwritten between sends.
    static constexpr int kObject = 6; // roots[6]: the cache, stream tool or scheme under test
};

TEST_F(URLCache, StreamsOpenForReadingAndCloseOnce) {
    Scratch scratch;
    std::string file = scratch.write("archive.bin", "ARCHIVE");
    createIn(kObject, Q_CFILEPOINTER);
    Answer opened = sendToRoot(kObject, Q_OPENFILE, {file});
    ASSERT_EQ(opened.raised, 0);
    ASSERT_EQ(opened.value.tag, qel::kTagPointer);
    FILE* stream = nullptr;
    // run() answers the code raised, so 0 shows that the id resolved to a stream before the
    // pointer is used.
    ASSERT_EQ(run([&] { stream = vessa::streamOf(machine, opened.value); }), 0);
    // One byte more than the file holds: fread asks for 8 and gets 7, and the zero left over ends
    // the string for EXPECT_STREQ.
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 7u);
    EXPECT_STREQ(bytes, "ARCHIVE");

    Answer closed = sendToRoot(kObject, Q_CLOSEFILE, {opened.value});
    EXPECT_EQ(closed.raised, 0);
    EXPECT_EQ(closed.value, gqVoid);
    // Closed, forged, of another kind, not a POINTER: refused through the handle table.
    int other = 0;
    uint32_t foreign = 0;
    // This id is live in the table and differs only in its kind, so its refusal below shows that
    // the kind is checked too.
    run([&] { foreign = fqRegisterHandle(machine, qel::kBufferHandleKind, &other); });
    for (Value bad : {opened.value, qel::makeValue(qel::kTagPointer, 0x12345u),
                      qel::makeValue(qel::kTagPointer, foreign), qel::makeInteger(1)})
        EXPECT_EQ(sendToRoot(kObject, Q_CLOSEFILE, {bad}).raised, qel::kRuntimeFailure) << bad.payload;
    // The table was given the address of a local, so the entry is released before that local goes
    // away, under the kind it was registered with.
    run([&] { fqReleaseHandle(machine, foreign, qel::kBufferHandleKind); });
    // A null POINTER is no stream: nothing happens.
    EXPECT_EQ(sendToRoot(kObject, Q_CLOSEFILE, {qel::makeValue(qel::kTagPointer, 0)}).raised, 0);

    EXPECT_EQ(sendToRoot(kObject, Q_OPENFILE, {scratch.pathOf("missing")}).raised, qel::kOutOfMemory);
    EXPECT_EQ(sendToRoot(kObject, Q_OPENFILE, {gqVoid}).raised, qel::kRuntimeFailure);
}

// Names are DISKCACHEPATH, the session and the counter in eight upper-case hexadecimal
// digits each, and the extension after the last "/" of the URL cut at "#", then "?".
TEST_F(URLCache, DiskBufferNamesCountFromTheSessionStart) {
    ManualWallClock wallClock(0x65E0A7F0);
    SetWallClockSource(&wallClock);
    createIn(kObject, Q_CURLCACHE);
    setFieldOf(kObject, Q_DISKCACHEPATH, std::string("/cache/"));
    // Stores the clock's reading in SESSION and starts the counter again, so the first name made
    // afterwards ends in 00000001.
    ASSERT_EQ(sendToRoot(kObject, Q_INITIALIZESTUFF, {}).raised, 0);
    EXPECT_EQ(fieldOf(kObject, Q_SESSION), qel::makeInteger(0x65E0A7F0));
    struct Name {
        std::string url;
        std::string expected;
    };
    const Name names[] = {
        {"ftp://host/media/clip.mov?x=1#t", "/cache/65E0A7F0-00000001.mov"},
        {"ftp://host/media/clip", "/cache/65E0A7F0-00000002"},
        {"http://www.example.com", "/cache/65E0A7F0-00000003.com"},
        {"ftp://h/a.b/c?x.y#z.w", "/cache/65E0A7F0-00000004"},
        {"a.b#c/d.e", "/cache/65E0A7F0-00000005"},
    };
    for (const Name& name : names) {
        Answer answer = sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {name.url});
        EXPECT_EQ(answer.raised, 0);
        EXPECT_EQ(answer.text, name.expected);
    }
    // The largest positive 32-bit INTEGER, so all eight digits of the session are used.
    wallClock.Set(0x7FFFFFFF);
    ASSERT_EQ(sendToRoot(kObject, Q_INITIALIZESTUFF, {}).raised, 0);
    EXPECT_EQ(sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {std::string("x")}).text, "/cache/7FFFFFFF-00000001");
    SetWallClockSource(nullptr);

    // A name of 1024 bytes or more raises, as do a cache path or URL of that length.
    setFieldOf(kObject, Q_DISKCACHEPATH, std::string(1000, 'c'));
    // 1000 bytes of path, 8 + 1 + 8 for the numbers and their dash, and 6 for ".eeeee" make 1023,
    // the longest name accepted; one more "e" makes 1024.
    EXPECT_EQ(sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {std::string("/f.") + std::string(5, 'e')}).raised,
              0);
    EXPECT_EQ(sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {std::string("/f.") + std::string(6, 'e')}).raised,
              qel::kRuntimeFailure);
    // Without a "/" this URL adds no extension and the name would be only 1017 bytes, so it is the
    // URL's own length that raises.
    EXPECT_EQ(sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {std::string(1024, 'u')}).raised,
              qel::kRuntimeFailure);
    setFieldOf(kObject, Q_DISKCACHEPATH, std::string(1024, 'c'));
    EXPECT_EQ(sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {std::string("x")}).raised, qel::kRuntimeFailure);
    // A short path again, so that the next raise can come only from the SESSION of the wrong kind.
    setFieldOf(kObject, Q_DISKCACHEPATH, std::string("/cache/"));
    setFieldOf(kObject, Q_SESSION, std::string("not a number"));
    EXPECT_EQ(sendToRoot(kObject, Q_MAKEDISKBUFFERPATH, {std::string("x")}).raised, qel::kRuntimeFailure);
}

TEST_F(URLCache, CompareBaseIsABytewisePrefixTest) {
    createIn(kObject, Q_CURLCACHE);
    struct Order {
        std::string base, url;
        int32_t expected;
    };
    // A mismatch answers the base's byte minus the URL's, with the URL's end counting as 0: hence
    // 'x' in the fourth row. Bytes count as unsigned: 0xC3 - 'a' is 195 - 97 = 98, where signed
    // ones would give -158.
    const Order orders[] = {{"", "anything", 0},
                            {"", "", 0},
                            {"http://h/", "http://h/x", 0},
                            {"http://h/x", "http://h/", 'x'},
                            {"b", "a", 1},
                            {"A", "a", 'A' - 'a'},
                            {"\xC3", "a", 0xC3 - 'a'}};
    for (const Order& order : orders)
        EXPECT_EQ(sendToRoot(kObject, Q_COMPAREBASE, {order.base, order.url}).value,
                  qel::makeInteger(order.expected))
            << order.base << " " << order.url;
}

// Only the URL is lower-cased: a TAG with a capital accepts nothing, an empty one all.
TEST_F(URLCache, SchemesAcceptURLsBeginningWithTheirTag) {
    createIn(kObject, Q_CURLSCHEME);
    struct Test {
        std::string tag, url;
        bool accepted;
    };
    const Test tests[] = {{"file:", "FILE:///x", true},  {"file:", "file:///x", true},
                          {"file:", "fil", false},       {"file:", "ftp://x", false},
                          {"file:", "file:", true},      {"File:", "File:///x", false},
                          {"File:", "file:///x", false}, {"", "", true},
                          {"", "ftp://x", true}};
    for (const Test& test : tests) {
        // TAG changes on the same object from row to row, so ACCEPT has to read the field at each
        // send.
        setFieldOf(kObject, Q_TAG, test.tag);
        EXPECT_EQ(sendToRoot(kObject, Q_ACCEPT, {test.url}).value, qel::makeBoolean(test.accepted))
            << test.tag << " " << test.url;
    }
    // The test sets no TAG here: these two sends check the one oFileScheme already carries.
    EXPECT_EQ(sendTo(Q_OFILESCHEME, Q_ACCEPT, {std::string("FiLe:///media/a.mov")}).value, gqTrue);
    EXPECT_EQ(sendTo(Q_OFILESCHEME, Q_ACCEPT, {std::string("http://h/a.mov")}).value, gqFalse);
    setFieldOf(kObject, Q_TAG, gqVoid);
    EXPECT_EQ(sendToRoot(kObject, Q_ACCEPT, {std::string("x")}).raised, qel::kRuntimeFailure);
}

} // namespace
