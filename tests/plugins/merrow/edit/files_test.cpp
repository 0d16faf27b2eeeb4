// cMW_File: reading in chunks and up to a delimiter, writing, opening, closing and moving,
// on files each test writes.
#include <fstream>
#include <iterator>

#include "file_fixture.h"
#include "qel/objects.h"

namespace {

using namespace merrow_test;

// The STRING sizes of a read's chunks.
std::vector<std::size_t> sizesOf(const std::vector<std::string>& chunks) {
    std::vector<std::size_t> sizes;
    for (const std::string& chunk : chunks)
        sizes.push_back(chunk.size());
    return sizes;
}

std::string joined(const std::vector<std::string>& chunks) {
    std::string all;
    for (const std::string& chunk : chunks)
        all += chunk;
    return all;
}

// The whole content of a file.
std::string contentOf(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST_F(FileTest, ReadDataHandsOverChunksOfAtMost511Bytes) {
    struct Case {
        const char* name;
        std::size_t fileSize;
        int32_t start;
        int32_t count;
        std::vector<std::size_t> chunks;
        int64_t after;      // the position left
        int32_t lastResult; // 77: untouched
    };
    const Case cases[] = {
        {"1,200 of more", 2000, 0, 1200, {511, 511, 178}, 1200, 0},
        {"to the exact end", 300, 0, 300, {300}, 300, 77},
        {"past the end", 300, 100, 1000, {200}, 300, 77},
        {"one full chunk", 2000, 0, 511, {511}, 511, 0},
        {"one byte past a full chunk", 2000, 0, 512, {511, 1}, 512, 0},
        {"two full chunks", 2000, 0, 1022, {511, 511}, 1022, 0},
        {"count 0 inside the file", 300, 7, 0, {0}, 7, 0},
        {"a negative count", 300, 7, -5, {0}, 7, 0},
        {"count 0 at the end", 300, 300, 0, {}, 300, 77},
        {"at the end", 300, 300, 10, {}, 300, 77},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string bytes = countingBytes(test.fileSize);
        openOn(bytes);
        setPosition(test.start);
        setLastResult(77);
        ASSERT_EQ(send(roots[0], M::Q_READDATAAUX, {integer(test.count)}).code, 0);
        std::vector<std::string> chunks = takeChunks();
        EXPECT_EQ(sizesOf(chunks), test.chunks);
        EXPECT_EQ(joined(chunks), bytes.substr(static_cast<std::size_t>(test.start), joined(chunks).size()));
        EXPECT_EQ(position(), test.after);
        EXPECT_EQ(lastResult(), qel::makeInteger(test.lastResult));
        close();
    }
}

// 300 units, big-endian, of ASCII, Latin-1 and other characters: a chunk cut at 511 bytes
// hands its unpaired byte on, so every unit arrives whole.
TEST_F(FileTest, AUnicodeFileArrivesInWholeUnits) {
    std::u16string units;
    for (char16_t unit = 0; unit < 300; ++unit)
        units.push_back(static_cast<char16_t>(unit % 3 == 0   ? u'a' + unit % 26
                                              : unit % 3 == 1 ? 0xE9
                                                              : 0x20AC));
    std::string bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    ASSERT_EQ(bytes.size(), 600u);
    openOn(bytes, "rb", true);
    ASSERT_EQ(send(roots[0], M::Q_READDATAAUX, {integer(100000)}).code, 0);
    std::vector<std::string> chunks = takeChunks();
    std::string expected;
    for (char16_t unit : units) { // the units as UTF-8
        if (unit < 0x80) {
            expected += static_cast<char>(unit);
        } else if (unit < 0x800) {
            expected += static_cast<char>(0xC0 | unit >> 6);
            expected += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            expected += static_cast<char>(0xE0 | unit >> 12);
            expected += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            expected += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(joined(chunks), expected);
    EXPECT_EQ(position(), 600);
    // An odd count reads whole units only; the half unit is read, not handed over (kept).
    setPosition(0);
    ASSERT_EQ(send(roots[0], M::Q_READDATAAUX, {integer(5)}).code, 0);
    EXPECT_EQ(takeChunks(), std::vector<std::string>{"a\xC3\xA9"});
    EXPECT_EQ(position(), 5);
}

TEST_F(FileTest, ReadDataUntilStopsAfterTheDelimiter) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t delimiter; // a CHARACTER: its low 8 bits are compared
        std::vector<std::string> chunks;
        int64_t after;
    };
    const Case cases[] = {
        {"a field", "abc,def", ',', {"abc"}, 4},
        {"the delimiter first", ",abc", ',', {""}, 1},
        {"no delimiter", "abc", ',', {"abc"}, 3},
        {"an empty file", "", ',', {}, 0},
        {"0xFF is data",
         std::string("a\xFF"
                     "b\n"),
         '\n',
         {"a\xFF"
          "b"},
         4},
        {"a NUL byte is data", std::string("a\0b,", 4), ',', {std::string("a\0b", 3)}, 4},
        {"U+012C compares as ','", "ab,c", 0x12C, {"ab"}, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        openOn(test.bytes);
        setLastResult(77);
        ASSERT_EQ(send(roots[0], M::Q_READDATAUNTILAUX, {character(test.delimiter)}).code, 0);
        EXPECT_EQ(takeChunks(), test.chunks);
        EXPECT_EQ(position(), test.after);
        EXPECT_EQ(lastResult(), qel::makeInteger(77)) << "never written";
        close();
    }
    // A long line arrives in full chunks; the pending byte starts the next one.
    std::string line = countingBytes(1200) + ";rest";
    openOn(line);
    ASSERT_EQ(send(roots[0], M::Q_READDATAUNTILAUX, {character(';')}).code, 0);
    std::vector<std::string> chunks = takeChunks();
    EXPECT_EQ(sizesOf(chunks), (std::vector<std::size_t>{511, 511, 178}));
    EXPECT_EQ(joined(chunks), line.substr(0, 1200));
    EXPECT_EQ(position(), 1201);
}

TEST_F(FileTest, WriteDataWritesBytesOrBigEndianUnits) {
    struct Case {
        const char* name;
        bool unicode;
        std::string text; // UTF-8
        std::string written;
    };
    const Case cases[] = {
        {"bytes", false, "abc", "abc"},
        {"UTF-8 bytes as they are", false, "\xC3\xA9", "\xC3\xA9"},
        {"units", true, "abc", std::string("\0a\0b\0c", 6)},
        {"units beyond Latin-1", true, "\xC3\xA9\xE2\x82\xAC", std::string("\0\xE9\x20\xAC", 4)},
        {"a surrogate pair", true, "\xF0\x9F\x98\x80", std::string("\xD8\x3D\xDE\x00", 4)},
        {"nothing", false, "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        openOn("", "wb", test.unicode);
        setLastResult(77);
        EXPECT_EQ(answer(roots[0], M::Q_WRITEDATAAUX, {text(test.text)}), gqTrue);
        EXPECT_EQ(lastResult(), qel::makeInteger(0));
        EXPECT_EQ(contentOf(path), test.written);
        close();
    }
}

// A write that cannot land answers false: a full device fails the flush; a stream opened for
// reading writes nothing, and LASTOPERATIONRESULT tells how many bytes went missing.
TEST_F(FileTest, AFailedWriteAnswersFalse) {
    roots[0] = make(M::Q_CMW_FILE);
    openRoot("/dev/full", "wb");
    EXPECT_EQ(answer(roots[0], M::Q_WRITEDATAAUX, {text("abc")}), gqFalse);
    close(); // the bytes still fail to land
    EXPECT_EQ(lastResult(), qel::makeInteger(-1));
    openOn("xyz", "rb");
    EXPECT_EQ(answer(roots[0], M::Q_WRITEDATAAUX, {text("abcd")}), gqFalse);
    EXPECT_EQ(lastResult(), qel::makeInteger(-4));
    EXPECT_EQ(contentOf(path), "xyz");
}

TEST_F(FileTest, PositionsAreToldAndMoved) {
    openOn("0123456789");
    EXPECT_EQ(position(), 0);
    setLastResult(77);
    setPosition(4);
    EXPECT_EQ(lastResult(), qel::makeInteger(0));
    EXPECT_EQ(position(), 4);
    setPosition(-1);
    EXPECT_EQ(lastResult(), qel::makeInteger(-1));
    EXPECT_EQ(position(), 4);
    setLastResult(77);
    ASSERT_EQ(send(roots[0], M::Q_SETFPPTOENDAUX).code, 0);
    EXPECT_EQ(lastResult(), qel::makeInteger(0));
    EXPECT_EQ(position(), 10);
}

TEST_F(FileTest, OpeningChangesNothingWhenItFails) {
    roots[0] = make(M::Q_CMW_FILE);
    setFieldOf(roots[0], M::Q_LASTOPERATIONRESULT, integer(77));
    EXPECT_EQ(send(roots[0], M::Q_OPENAUX, {text(folder.pathOf("missing")), text("rb")}).code, 0);
    EXPECT_EQ(fieldOf(roots[0], M::Q_FILEPOINTER), gqVoid);
    EXPECT_EQ(lastResult(), qel::makeInteger(77));

    // What the system's open cannot take is refused before it is tried.
    std::string existing = folder.write("here", "x");
    struct Case {
        const char* name;
        std::string path;
        std::string mode;
    };
    const Case refused[] = {
        {"a path of 256 bytes", "/" + std::string(255, 'p'), "rb"},
        {"a mode of 4 bytes", existing, "rb+x"},
        {"a path cut short by a NUL byte", existing + std::string("\0.other", 7), "rb"},
        {"a mode cut short by a NUL byte", existing, std::string("r\0w", 3)},
    };
    for (const Case& test : refused) {
        EXPECT_EQ(send(roots[0], M::Q_OPENAUX, {text(test.path), text(test.mode)}).code, qel::kRuntimeFailure)
            << test.name;
        EXPECT_EQ(fieldOf(roots[0], M::Q_FILEPOINTER), gqVoid) << test.name;
    }
    EXPECT_EQ(lastResult(), qel::makeInteger(77));
}

// Closing releases the stream: every later use of it, a second close included, raises.
TEST_F(FileTest, AClosedStreamIsNeverUsedAgain) {
    openOn("abc");
    setLastResult(77);
    close();
    EXPECT_EQ(lastResult(), qel::makeInteger(0));
    EXPECT_EQ(fieldOf(roots[0], M::Q_FILEPOINTER).tag, qel::kTagPointer) << "the field keeps its value";
    const std::vector<std::pair<uint16_t, std::vector<Arg>>> uses = {
        {M::Q_CLOSEAUX, {}},
        {M::Q_GETFPPAUX, {}},
        {M::Q_SETFPPAUX, {integer(0)}},
        {M::Q_SETFPPTOENDAUX, {}},
        {M::Q_READDATAAUX, {integer(1)}},
        {M::Q_READDATAUNTILAUX, {character(',')}},
        {M::Q_WRITEDATAAUX, {text("x")}},
        {M::Q_FINDAUX, {}},
    };
    for (const auto& [message, arguments] : uses)
        EXPECT_EQ(send(roots[0], message, arguments).code, qel::kRuntimeFailure) << message;
    // Neither is anything but a stream taken for one.
    setFieldOf(roots[0], M::Q_FILEPOINTER, integer(1));
    EXPECT_EQ(send(roots[0], M::Q_GETFPPAUX).code, qel::kRuntimeFailure);
}

// qel code that closes the file while a read hands over its chunks ends the read with
// kRuntimeFailure; the closed stream is not read again.
TEST_F(FileTest, AReadWhoseStreamClosesUnderItStops) {
    roots[0] = makeScripted("cClosingFile");
    path = folder.write("file.bin", countingBytes(1200));
    openRoot(path, "rb");
    EXPECT_EQ(send(roots[0], M::Q_READDATAAUX, {integer(1200)}).code, qel::kRuntimeFailure);
    EXPECT_EQ(send(roots[0], M::Q_GETFPPAUX).code, qel::kRuntimeFailure);
}

// Writing sizes its buffer by one ISFILEUNICODE answer and fills and writes it by the next
// two: answers that differ raise, and nothing is written.
TEST_F(FileTest, AnEncodingThatChangesDuringAWriteRaises) {
    struct Case {
        const char* name;
        std::vector<bool> answers;
        int32_t code;
    };
    const Case cases[] = {
        {"alike", {true, true, true}, 0},
        {"differs at filling", {true, false, false}, qel::kRuntimeFailure},
        {"differs at writing", {false, false, true}, qel::kRuntimeFailure},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        roots[0] = makeScripted("cScriptedFile");
        path = folder.write("file.bin", "");
        openRoot(path, "wb");
        // The answers in turn, as the ARRAY UNICODE.
        ASSERT_EQ(runIn("EditMerrow",
                        [&] {
                            Value items[3];
                            for (int index = 0; index < 3; ++index)
                                items[index] =
                                    test.answers[static_cast<std::size_t>(index)] ? gqTrue : gqFalse;
                            fqCreateArray(machine, 3, items);
                            qel::fqPutField(machine, roots[0], M::Q_UNICODE, machine->accumulator);
                        }),
                  0);
        EXPECT_EQ(send(roots[0], M::Q_WRITEDATAAUX, {text("ab")}).code, test.code);
        close();
        EXPECT_EQ(contentOf(path), test.code == 0 ? std::string("\0a\0b", 4) : "");
    }
}

} // namespace
