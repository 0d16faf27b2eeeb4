// The wired-action scanners on their own: the atom walk's flags per level, its texts cut to
// their atoms, and the Flash scan's tags, actions and button records, with every ending
// that would read past a size ending the scan instead.
#include "movies/wire_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire_fixtures.h"

namespace {

using namespace filmix::movies;
using namespace wire_fixtures;

// What a scan reported, one line each: "7 text" or "message text".
class Recorder final : public WireSink {
  public:
    // The number is printed signed and one space always follows it, so an empty text leaves a
    // trailing space: 0xFFFFFFFE with "" becomes "-2 ".
    void NumberWire(std::int32_t number, std::string_view text) override {
        lines.push_back(std::to_string(number) + " " + std::string(text));
    }
    void MessageWire(std::string_view text) override { lines.push_back("message " + std::string(text)); }
    std::vector<std::string> lines;
};

// Returns the wires in the order the walk reports them, so the expected lists check order as well
// as content.
std::vector<std::string> Walked(const Bytes& container) {
    Recorder recorder;
    WalkWireAtoms(toolbox::quicktime::AtomContainerView(container), recorder);
    return recorder.lines;
}

using Lines = std::vector<std::string>;

TEST(WireAtomWalk, FlagsPerLevelAndNesting) {
    struct Case {
        const char* name;
        void (*build)(Container&);
        Lines expected;
    };
    const Case cases[] = {
        {"a number action", [](Container& c) { c.NumberAction({}, 7, "seven"); }, {"7 seven"}},
        {"a negative number", [](Container& c) { c.NumberAction({}, 0xFFFFFFFE, ""); }, {"-2 "}},
        {"a message action", [](Container& c) { c.MessageAction({}, "hello"); }, {"message hello"}},
        {"an empty message", [](Container& c) { c.MessageAction({}, ""); }, {}},
        {"a parm without whic",
         [](Container& c) {
             // Both shapes of parm are tried, a four-byte number and a text, since neither may
             // count before a whic has been seen.
             c.Leaf({}, "parm", BigEndian32(3));
             c.Leaf({}, "parm", Pascal("x"));
         },
         {}},
        {"another kind",
         [](Container& c) {
             // 0x2001 is one more than the number action's 0x2000, so a whic must match exactly
             // before its parm means anything.
             c.Leaf({}, "whic", BigEndian32(0x2001));
             c.Leaf({}, "parm", Pascal("x"));
         },
         {}},
        {"nested in an event and a condition",
         [](Container& c) {
             // The paths count children from 1: evnt is {1}, actn {1, 1} and cond {1, 1, 1}. The
             // message is added to evnt after actn, so a depth-first walk reports "12 deep" first.
             c.Parent({}, "evnt");
             c.Parent({1}, "actn");
             c.Parent({1, 1}, "cond");
             c.NumberAction({1, 1, 1}, 12, "deep");
             c.MessageAction({1}, "shallow");
         },
         {"12 deep", "message shallow"}},
        {"flags stay at their level",
         [](Container& c) {
             // The whic is child 1 and actn child 2, hence the path {2}. "below" has no whic at
             // its own level and is dropped, while the outer level's whic still holds for "here"
             // once the walk is back from actn.
             c.Leaf({}, "whic", BigEndian32(0x1804));
             c.Parent({}, "actn");
             c.Leaf({2}, "parm", Pascal("below"));
             c.Leaf({}, "parm", Pascal("here"));
         },
         {"message here"}},
        {"a number parm under 4 bytes",
         [](Container& c) {
             // Two bytes cannot give the 32-bit number, and the text parm that follows must not be
             // reported without one.
             c.Leaf({}, "whic", BigEndian32(0x2000));
             c.Leaf({}, "parm", Bytes{0, 7});
             c.Leaf({}, "parm", Pascal("t"));
         },
         {}},
        {"a number parm without a sibling",
         [](Container& c) {
             // The text is expected in the atom after the number, so a number that ends its level
             // reports nothing, not even an empty text.
             c.Leaf({}, "whic", BigEndian32(0x2000));
             c.Leaf({}, "parm", BigEndian32(5));
         },
         {}},
        {"a text longer than its atom",
         [](Container& c) {
             // The length byte claims 200 characters but two follow it in the atom, so the text is
             // cut to "ab".
             c.Leaf({}, "whic", BigEndian32(0x1804));
             c.Leaf({}, "parm", Bytes{200, 'a', 'b'});
         },
         {"message ab"}},
        {"the walk goes on from the text's atom",
         [](Container& c) {
             // The atoms are whic, number parm and parent parm, which makes the parent child 3. It
             // serves as the text of wire 1 and is then entered for wire 2. The later 0x1804 whic
             // replaces 0x2000 at this level, so "after" is a message.
             c.Leaf({}, "whic", BigEndian32(0x2000));
             c.Leaf({}, "parm", BigEndian32(1));
             c.Parent({}, "parm"); // the text's atom, a parent: empty text, children walked
             c.NumberAction({3}, 2, "inside");
             c.Leaf({}, "whic", BigEndian32(0x1804));
             c.Leaf({}, "parm", Pascal("after"));
         },
         {"1 ", "2 inside", "message after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new container for each case keeps the child indexes in the paths starting from 1.
        Container container;
        c.build(container);
        EXPECT_EQ(Walked(container.bytes()), c.expected);
    }
    EXPECT_EQ(Walked(Bytes{1, 2, 3}), Lines{}); // no container
}

// Two actions share the root level, so one walk gives "7 seven" and then "message hi". The Flash
// cases count on these two lines per 0xAA action.
Bytes SpriteActions() {
    Container container;
    container.NumberAction({}, 7, "seven");
    container.MessageAction({}, "hi");
    return container.bytes();
}

// Returns the status together with the lines, because wires reported before a scan ends early are
// kept.
std::pair<OSErr, Lines> Scanned(const Bytes& file) {
    Recorder recorder;
    const OSErr status = ScanFlashFile(file, recorder);
    return {status, recorder.lines};
}

TEST(FlashScan, ActionsInDoActionAndButtons) {
    const Bytes atoms = SpriteActions();
    // Codes from 0x80 carry a length, so this action is 96 04 00 and four data bytes, which the
    // scan must step over to reach the next action. Action(0x07) in the first case is a single
    // byte.
    const Bytes other = Action(0x96, Bytes{1, 2, 3, 4});
    struct Case {
        const char* name;
        Bytes file;
        Lines expected;
    };
    const Case cases[] = {
        {"a do-action with 0xAA among others",
         FlashFile({Tag(9, Bytes{1, 2, 3}), DoAction({other, Action(0x07), Action(0xAA, atoms), other})}),
         {"7 seven", "message hi"}},
        {"a define-button-2 with two records",
         FlashFile({DefineButton2({{other, Action(0xAA, atoms)}, {Action(0xAA, atoms)}})}),
         {"7 seven", "message hi", "7 seven", "message hi"}},
        {"a button without actions", FlashFile({Tag(34, Bytes{1, 0, 0, 0, 0})}), {}},
        {"tags after the end tag are not read",
         [&] {
             Bytes file = FlashFile({DoAction({Action(0xAA, atoms)})});
             const Bytes late = DoAction({Action(0xAA, atoms)});
             file.insert(file.end(), late.begin(), late.end());
             return file; // the header's length stops before it, and the end tag anyway
         }(),
         {"7 seven", "message hi"}},
        {"a truncated tag ends the scan",
         [&] {
             // Without an end tag, the cut takes the last three bytes of the second do-action,
             // whose stated length then runs past the data. The first tag's wires remain, and the
             // second adds none.
             Bytes file =
                 FlashFile({DoAction({Action(0xAA, atoms)}), DoAction({Action(0xAA, atoms)})}, false);
             file.resize(file.size() - 3);
             return file;
         }(),
         {"7 seven", "message hi"}},
        {"an action past its tag ends the scan",
         FlashFile({Tag(12, Bytes{0xAA, 0x40, 0x00, 1, 2}), DoAction({Action(0xAA, atoms)})}),
         {}},
        {"a 0xAA that is no container", FlashFile({DoAction({Action(0xAA, Bytes{1, 2, 3})})}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [status, lines] = Scanned(c.file);
        // Ending early is no error: the truncated tag, the overlong action and the 0xAA without a
        // container give noErr too.
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(lines, c.expected);
    }
}

// The header's file length bounds the scan as the data's end does.
TEST(FlashScan, TheHeaderLengthBoundsTheScan) {
    const Bytes atoms = SpriteActions();
    Bytes file = FlashFile({DoAction({Action(0xAA, atoms)}), DoAction({Action(0xAA, atoms)})});
    // The offset where the second do-action starts: the file's size less the two-byte end tag and
    // that tag's own size.
    const std::size_t secondTag = file.size() - 2 - DoAction({Action(0xAA, atoms)}).size();
    // A long tag header takes six bytes, two for code and marker and four for the length. Stopping
    // five bytes in leaves it incomplete although the data goes on. The file is far below 64K, so
    // the length's upper two bytes are already 0.
    file[4] = static_cast<unsigned char>(secondTag + 5);
    file[5] = static_cast<unsigned char>((secondTag + 5) >> 8);
    EXPECT_EQ(Scanned(file).second, (Lines{"7 seven", "message hi"}));
    // Every cut of the file scans without reading past it (ASan watches) and never
    // reports more than the whole file does.
    const Bytes whole = FlashFile({DefineButton2({{Action(0xAA, atoms)}}), DoAction({Action(0xAA, atoms)})});
    // Starts at 8, the size of the signature, version and length fields. The limit of 4 is two
    // wires from the button and two from the do-action.
    for (std::size_t size = 8; size <= whole.size(); ++size) {
        // A separate vector of just this size puts the bytes beyond the cut outside its
        // allocation, where ASan can notice a read. The header still states the whole file's
        // length.
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        EXPECT_LE(Scanned(Bytes(cut)).second.size(), 4u) << size;
    }
}

TEST(FlashScan, WhatIsNoUncompressedFlashFileIsRefused) {
    Bytes compressed = FlashFile({});
    compressed[0] = 'C';
    Bytes shortLength = FlashFile({});
    shortLength[4] = 20;
    // The length is little-endian, so clearing its upper three bytes makes it exactly 20.
    shortLength[5] = shortLength[6] = shortLength[7] = 0;
    // The three-byte and empty inputs end before the length field, so they must be refused without
    // reading it.
    const Bytes cases[] = {compressed, shortLength, Bytes{'F', 'W', 'S'}, Bytes{},
                           Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}};
    for (const Bytes& file : cases)
        EXPECT_EQ(Scanned(file).first, paramErr);
    // FlashFile({}) is 20 bytes long: 8 of header, 10 of frame data and 2 of end tag. A stated
    // length of 20 is refused and 21 accepted, even though 21 is one more than the data holds.
    shortLength[4] = 21;
    EXPECT_EQ(Scanned(shortLength).first, noErr);
}

} // namespace
