// CREATEWIRES in the authoring build, through real sends to elements whose movies our
// writer made: the exact wires each kind of sprite and Flash sample yields, in order
// (sprite tracks first), compressed samples, the Flash samples refused with -50, and the
// lists controllers.q keeps for the editors.
#include <toolbox/data_codecs.h>
#include <toolbox/image_compression.h>

#include "../run/wire_movies.h"

namespace {

using namespace wire_movies;
using Lines = std::vector<std::string>;

// Adds nothing to WireMovieTest; it gives these cases a suite name of their own.
class AuthoringWires : public WireMovieTest {};

// A single number action at the container's root, which the tests below expect back as the line "7
// seven".
Bytes NumberSeven() {
    Container container;
    container.NumberAction({}, 7, "seven");
    return container.bytes();
}
// The payload the tests wrap in Flash action 0xAA. Its two actions must come back in this order,
// as "message from flash" and "3 three".
Bytes QuickTimeActions() {
    Container container;
    container.MessageAction({}, "from flash");
    container.NumberAction({}, 3, "three");
    return container.bytes();
}

TEST_F(AuthoringWires, EachSampleKindYieldsItsWires) {
    Container emptyMessage, nested, parmAlone;
    emptyMessage.MessageAction({}, "");
    // The first argument is the path of the parent: actn goes inside evnt, cond inside actn, and
    // the number inside cond. The message is added beside actn and after it, so a depth-first walk
    // meets "12 deep" before "message shallow".
    nested.Parent({}, "evnt");
    nested.Parent({1}, "actn");
    nested.Parent({1, 1}, "cond");
    nested.NumberAction({1, 1, 1}, 12, "deep");
    nested.MessageAction({1}, "shallow");
    parmAlone.Leaf({}, "parm", BigEndian32(4));
    parmAlone.Leaf({}, "parm", Pascal("four"));
    const Bytes atoms = QuickTimeActions();
    // An action with another code and three bytes of data, which the scan has to step over to
    // reach the 0xAA next to it.
    const Bytes other = Action(0x96, Bytes{1, 2, 3});
    Bytes truncated = FlashFile({DoAction({Action(0xAA, atoms)}), DoAction({Action(0xAA, atoms)})}, false);
    // The cut falls at the file's end, so the first do-action stays whole and still yields its
    // wires while the second yields none. The sample after this one is scanned as usual.
    truncated.resize(truncated.size() - 4);
    struct Case {
        const char* name;
        std::vector<WireTrack> tracks;
        Lines expected;
    };
    // The actions atom must be present, one byte long and not 0: two bytes {1, 1} count as little
    // as {0}. In the ordering case the Flash track is listed first, yet its wires come last.
    const Case cases[] = {
        {"a sprite number action", {{SpriteMediaType, {WireSample{NumberSeven()}}}}, {"7 seven"}},
        {"an empty message", {{SpriteMediaType, {Sprite(emptyMessage)}}}, {}},
        {"nested in events and conditions",
         {{SpriteMediaType, {Sprite(nested)}}},
         {"12 deep", "message shallow"}},
        {"a parm without whic", {{SpriteMediaType, {Sprite(parmAlone)}}}, {}},
        {"a zlib-compressed sprite sample",
         {{SpriteMediaType, {Compressed(NumberSeven())}}},
         {"7 seven"}},
        {"a do-action with 0xAA",
         {{FlashMediaType, {{FlashFile({DoAction({other, Action(0xAA, atoms), other})})}}}},
         {"message from flash", "3 three"}},
        {"a define-button-2 with two condition records",
         {{FlashMediaType,
           {{FlashFile({DefineButton2({{Action(0xAA, atoms)}, {other, Action(0xAA, atoms)}})})}}}},
         {"message from flash", "3 three", "message from flash", "3 three"}},
        {"a truncated tag ends the sample's scan",
         {{FlashMediaType, {{truncated}, {FlashFile({DoAction({Action(0xAA, NumberSeven())})})}}}},
         {"message from flash", "3 three", "7 seven"}},
        {"a Flash track without the actions atom",
         {{FlashMediaType, {{FlashFile({DoAction({Action(0xAA, atoms)})})}}, NoProperties()}},
         {}},
        {"an actions atom of two bytes",
         {{SpriteMediaType, {WireSample{NumberSeven()}}, ActionFlag(Bytes{1, 1})}},
         {}},
        {"an actions atom of 0", {{SpriteMediaType, {WireSample{NumberSeven()}}, ActionFlag(Bytes{0})}}, {}},
        {"sprite tracks first, samples in time order",
         {{FlashMediaType, {{FlashFile({DoAction({Action(0xAA, atoms)})})}}},
          {SpriteMediaType, {WireSample{NumberSeven()}, Sprite(nested)}}},
         {"7 seven", "12 deep", "message shallow", "message from flash", "3 three"}},
        {"a decompressor that does not open: the sample as stored",
         {{SpriteMediaType, {{NumberSeven(), MakeFourCharCode("lzo ")}}}},
         {"7 seven"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openRecording(c.tracks), 0);
        Value answer{};
        EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEWIRES, roots[3], {}, &answer), 0);
        // CREATEWIRES answers the very value kept in the element's CONTROLLERDATA field.
        EXPECT_EQ(answer, fieldFx(roots[3], fx::Q_CONTROLLERDATA));
        EXPECT_EQ(notes(), c.expected);
        // Ends this case's record before the next movie is opened on the same element.
        sendIn(kFilmix, fx::Q_DELETEDATA, roots[3], {});
    }
}

// Samples that cannot be scanned raise out of CREATEWIRES; the wires reported before stay.
TEST_F(AuthoringWires, UnscannableSamplesRaise) {
    Bytes compressedFlash = FlashFile({DoAction({Action(0xAA, NumberSeven())})});
    // Only the signature's first byte changes, to the C of a compressed file; the body stays as it
    // was, so the refusal comes from that byte.
    compressedFlash[0] = 'C';
    Bytes shortHeader = FlashFile({});
    // Byte 4 is the low byte of the little-endian file length, so the header now claims 20 bytes,
    // one under the 21 of the case below.
    shortHeader[4] = 20;
    WireSample huge = Compressed(NumberSeven());
    huge.bytes[0] = 0x01; // 16 MiB and more
    // The size is big-endian in bytes 0 to 3. Exactly 0x01000000 would be 16 MiB and not above it;
    // the low byte makes it at least 16,777,217.
    huge.bytes[3] = 0x01;
    WireSample damaged = Compressed(NumberSeven());
    damaged.bytes[3] += 1; // inflates to another size
    struct Case {
        const char* name;
        std::vector<WireTrack> tracks;
        int32_t code;
        Lines before;
    };
    // Where a good sample precedes the bad one, its wires are expected in before, the sprite
    // track's ahead of the Flash track's.
    const Case cases[] = {
        {"a compressed Flash file",
         {{SpriteMediaType, {WireSample{NumberSeven()}}},
          {FlashMediaType, {{FlashFile({DoAction({Action(0xAA, QuickTimeActions())})})}, {compressedFlash}}}},
         paramErr,
         {"7 seven", "message from flash", "3 three"}},
        {"a Flash header under 21 bytes", {{FlashMediaType, {{shortHeader}}}}, paramErr, {}},
        {"an uncompressed size above 16 MiB",
         {{SpriteMediaType, {WireSample{NumberSeven()}, huge}}},
         12,
         {"7 seven"}},
        {"data that inflates to another size", {{SpriteMediaType, {damaged}}}, codecBadDataErr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openRecording(c.tracks), 0);
        EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEWIRES, roots[3], {}), c.code);
        EXPECT_EQ(notes(), c.before);
        // Needed after a raise too, since CREATEWIRES failing does not by itself end the record.
        sendIn(kFilmix, fx::Q_DELETEDATA, roots[3], {});
    }
}

// Through CREATECONTROLLER: a movie whose Flash sample is refused does not open (the record
// ends), one that scans opens with its wires listed; an element without a record scans
// nothing.
TEST_F(AuthoringWires, CreateControllerListsWiresOrDoesNotOpen) {
    // A file without any tags, so nothing but the header can cause the refusal.
    Bytes compressedFlash = FlashFile({});
    compressedFlash[0] = 'C';
    ASSERT_EQ(openPlain({{FlashMediaType, {{compressedFlash}}}}), 0);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATECONTROLLER, roots[3], {}), paramErr);
    EXPECT_EQ(fieldFx(roots[3], fx::Q_CONTROLLERDATA), gqVoid);

    Container both;
    both.NumberAction({}, 7, "seven");
    both.MessageAction({}, "hi");
    // Two samples carry the same number action, and the list is expected to hold it twice: equal
    // wires are not merged.
    ASSERT_EQ(openPlain({{SpriteMediaType, {Sprite(both), WireSample{NumberSeven()}}}}), 0);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATECONTROLLER, roots[3], {}), 0);
    EXPECT_NE(fieldFx(roots[3], fx::Q_CONTROLLERDATA), gqVoid);
    std::vector<std::string> numbers, messages;
    for (Value pair : elementsOfArray(fieldFx(roots[3], fx::Q_NUMBERWIRES))) {
        // Each entry of NUMBERWIRES is a pair, the number first and its text second, while
        // MESSAGEWIRES holds the bare texts.
        const std::vector<Value> parts = elementsOfArray(pair);
        ASSERT_EQ(parts.size(), 2u);
        numbers.push_back(std::to_string(qel::integerOf(parts[0])) + " " + bytesOf(parts[1]));
    }
    for (Value text : elementsOfArray(fieldFx(roots[3], fx::Q_MESSAGEWIRES)))
        messages.push_back(bytesOf(text));
    EXPECT_EQ(numbers, (Lines{"7 seven", "7 seven"}));
    EXPECT_EQ(messages, Lines{"hi"});
    EXPECT_EQ(sendIn(kFilmix, fx::Q_FORGETWIRES, roots[3], {}), 0);
    EXPECT_EQ(fieldFx(roots[3], fx::Q_NUMBERWIRES), gqVoid);

    sendIn(kFilmix, fx::Q_DELETEDATA, roots[3], {});
    // Starts as true, so the void checked below can only come from the send, which succeeds
    // although the record is gone.
    Value answer = gqTrue;
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEWIRES, roots[3], {}, &answer), 0);
    EXPECT_EQ(answer, gqVoid);
}

} // namespace
