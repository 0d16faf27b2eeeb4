// The authoring build's sound opener: the rows it announces to an opener list (the
// registry's sound importers in order, then "aiff") and its votes for files.
#include <toolbox/components.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../../../toolbox/images/image_fixtures.h"
#include "../../../toolbox/quicktime/sound_fixtures.h"
#include "../run/chime_support.h"

namespace {

using namespace chime_test;
namespace fs = std::filesystem;

// A row as text: "opener|mime|type|extension" (NONE as "-", a type as its four characters).
using Rows = std::vector<std::string>;

// Both helpers work through GC roots: roots[4] holds the list or path handed over, roots[5] the
// opener itself, and each root used is set back to gqVoid afterwards. The ch:: ids are used only
// inside runIn(kChime, ...), the plain Q_ ids inside run.
class SoundOpener : public ChimeTest {
  protected:
    // The rows Register sends to a new cOpenerList.
    Rows registerRows() {
        EXPECT_EQ(run([&] { roots[4] = qel::fqCreate(machine, Q_COPENERLIST); }), 0);
        EXPECT_EQ(runIn(kChime,
                        [&] {
                            roots[5] = qel::fqFetch(machine, ch::Q_OSOUNDOPENER);
                            qel::fqSend(machine, ch::Q_REGISTER, roots[5], {roots[4]});
                        }),
                  0);
        Rows rows;
        // No allocation from here on: the values read stay where they are.
        EXPECT_EQ(run([&] {
                      // Reading waits until Register has returned, since the rows are then
                      // complete and the raw values can be walked without sending anything more.
                      const Value list = qel::fqGetField(machine, roots[4], Q_ROWS);
                      for (Value row : elementsOf(list)) {
                          std::string text;
                          int part = 0;
                          for (Value value : elementsOf(row)) {
                              if (part > 0) text += "|";
                              if (part == 0) {
                                  // Identity, not class, is tested: the row must hold the very
                                  // object fetched into roots[5], so that root has to stay filled
                                  // until the rows are rendered.
                                  text += value == roots[5] ? "opener" : "?";
                              } else if (value.tag == qel::kTagNone) {
                                  // NONE needs its own mark because an empty string renders as
                                  // nothing: "opener|-|-|" ends in an empty extension,
                                  // "opener|-|-|-" would end in none.
                                  text += "-";
                              } else if (value.tag == qel::kTagInteger) {
                                  const uint32_t code = value.payload;
                                  // The highest byte comes first, so 0x4D503320 reads "MP3 ",
                                  // trailing space included.
                                  text += std::string{char(code >> 24), char(code >> 16), char(code >> 8),
                                                      char(code)};
                              } else {
                                  text += textOf(value);
                              }
                              ++part;
                          }
                          rows.push_back(text);
                      }
                  }),
                  0);
        roots[4] = roots[5] = gqVoid;
        return rows;
    }
    static std::vector<Value> elementsOf(Value array) {
        // A field that holds no heap object counts as an empty array, so a list without rows gives
        // no text instead of a bad read.
        if (!qel::isHeapObject(array)) return {};
        qel::HeapHeader* header = qel::headerOf(array);
        auto* first = reinterpret_cast<const Value*>(qel::dataOf(header));
        // The element count comes from the size in bytes. Only the Values are copied, not the
        // objects they refer to, so the result is good only until the next allocation.
        return std::vector<Value>(first, first + header->dataSize / sizeof(Value));
    }
    // Answers the opener's vote, or -1 when it is not an INTEGER, which no expected vote (0 or 8)
    // can be mistaken for.
    int32_t vote(const std::string& path) {
        Value answer{};
        EXPECT_EQ(runIn(kChime,
                        [&] {
                            roots[4] = string(path);
                            answer = qel::fqSend(machine, ch::Q_VOTE,
                                                 qel::fqFetch(machine, ch::Q_OSOUNDOPENER), {roots[4]});
                        }),
                  0);
        roots[4] = gqVoid;
        return answer.tag == qel::kTagInteger ? qel::integerOf(answer) : -1;
    }
};

bool StartsWithFake(std::span<const unsigned char> bytes) {
    // The length is checked first, so memcmp never reads past a span shorter than four bytes.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "FAKE", 4) == 0;
}

// Each importer gives its type, then its MIME types, then its extensions: 6 rows for AIFF, 4 for
// WAVE, 4 for MP3, and the closing "aiff" makes 15. That extension appears twice because repeats
// are kept.
TEST_F(SoundOpener, AnnouncesTheSoundImportersInRegistryOrderThenAiff) {
    const Rows expected = {"opener|-|AIFF|-",        "opener|audio/aiff|-|-", "opener|audio/x-aiff|-|-",
                           "opener|-|-|aif",         "opener|-|-|aiff",       "opener|-|-|aifc",
                           "opener|-|WAVE|-",        "opener|audio/wav|-|-",  "opener|audio/x-wav|-|-",
                           "opener|-|-|wav",         "opener|-|MP3 |-",       "opener|audio/mpeg|-|-",
                           "opener|audio/x-mp3|-|-", "opener|-|-|mp3",        "opener|-|-|aiff"};
    EXPECT_EQ(registerRows(), expected);
}

TEST_F(SoundOpener, EveryPieceOfAnExtensionListIsARow) {
    toolbox::quicktime::ComponentDefinition fake;
    fake.description = {MovieImportType, MakeFourCharCode("FAKE"), kSoundImporterManufacturer, 0x4800, 0};
    // The trailing comma matters: the list splits into "a", "b" and an empty third piece, which is
    // announced too.
    fake.extensionLists = {"a,b,"};
    Component registered = toolbox::quicktime::RegisterComponentDefinition(fake);
    ASSERT_NE(registered, nullptr);
    const Rows rows = registerRows();
    // Unregistered before the fatal check below, so that a failure there cannot leave the fake
    // importer to later tests.
    EXPECT_EQ(UnregisterComponent(registered), noErr);
    // Guards the rows.end() - 5 that follows.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(Rows(rows.end() - 5, rows.end()),
              (Rows{"opener|-|FAKE|-", "opener|-|-|a", "opener|-|-|b", "opener|-|-|", "opener|-|-|aiff"}));
}

TEST_F(SoundOpener, VotesEightForSoundFilesAndZeroForTheRest) {
    for (const char* name : {"pcm16-stereo.aiff", "pcm16-mono.wav", "tagged.mp3"}) {
        const std::string path = sound_fixtures::Folder::Shared().Path(name);
        ASSERT_FALSE(path.empty()) << name;
        EXPECT_EQ(vote(path), 8) << name;
    }
    const fs::path folder = fs::temp_directory_path();
    // The process id keeps test processes running at the same time off each other's files.
    const fs::path png = folder / ("opener-" + std::to_string(getpid()) + ".png");
    const auto bytes = image_test::EncodePNG(image_test::Picture{1, 1, {0xFF00FF00u}});
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the vote reads it.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(vote(png.string()), 0);
    // The extension alone earns nothing: the file does not exist.
    EXPECT_EQ(vote((folder / "no-such-sound.aiff").string()), 0);
    // The explicit length of 12 keeps the NUL and what follows it; without it the string would end
    // at "/tmp".
    EXPECT_EQ(vote(std::string("/tmp\0/x.aiff", 12)), 0);

    // A file whose importer is not the sound manufacturer's, and one whose is.
    const fs::path fakeFile = folder / ("opener-" + std::to_string(getpid()) + ".fake");
    std::ofstream(fakeFile) << "FAKE sound";
    toolbox::quicktime::ComponentDefinition other;
    other.description = {MovieImportType, MakeFourCharCode("FAKE"), MakeFourCharCode("othr"), 0, 0};
    other.validates = &StartsWithFake;
    Component registered = toolbox::quicktime::RegisterComponentDefinition(other);
    EXPECT_EQ(vote(fakeFile.string()), 0);
    EXPECT_EQ(UnregisterComponent(registered), noErr);
    // Only the manufacturer changes between the two votes, so it alone accounts for 0 becoming 8.
    // The first registration is already gone, leaving one FAKE importer at a time.
    other.description.componentManufacturer = kSoundImporterManufacturer;
    registered = toolbox::quicktime::RegisterComponentDefinition(other);
    EXPECT_EQ(vote(fakeFile.string()), 8);
    EXPECT_EQ(UnregisterComponent(registered), noErr);
    fs::remove(png);
    fs::remove(fakeFile);
}

// Sends VOTE itself because vote() takes only a path and expects no error, while here the INTEGER
// 3 must raise kRuntimeFailure.
TEST_F(SoundOpener, AVoteNeedsAString) {
    Value answer{};
    EXPECT_EQ(runIn(kChime,
                    [&] {
                        answer = qel::fqSend(machine, ch::Q_VOTE, qel::fqFetch(machine, ch::Q_OSOUNDOPENER),
                                             {qel::makeInteger(3)});
                    }),
              qel::kRuntimeFailure);
}

} // namespace
