// A project of one element of each kind, opened through gApplication's OPENFILE with the
// player's plug-ins loaded and started: a still picture (pixel for pixel ImageMagick's
// decode of the same PNG), a layered Photoshop picture, an HTML text, a table drawn in
// columns and a sound played on the headless output on the harness's clock to its end, its
// finished event heard by the listener the project attached. Closing the project releases
// everything the elements made. With a medium missing or damaged the element draws
// nothing, its failure is reported once and every other element shows.
#include <toolbox/sound_output.h>
#include <vessa/host_kinds.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../vessa/archives/archive_writer.h"
#include "../../vessa/harness/scratch_folder.h"
#include "window_fixture.h"

#define QEL_STUB_QUALIFIED
#include "RunChime_stub/plugin_stub.h"
#include "RunFilmix_stub/plugin_stub.h"
#include "RunGridle_stub/plugin_stub.h"
#include "RunStratum_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace {

using namespace player_test;
namespace CH = qel_module_RunChime;
namespace FI = qel_module_RunFilmix;
namespace GR = qel_module_RunGridle;
namespace ST = qel_module_RunStratum;

const std::filesystem::path kMedia = std::filesystem::path(OSTREL_SOURCE_FOLDER) / "examples/media";

constexpr int kProjectWidth = 400, kProjectHeight = 300;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFF2D024, kBlue = 0xFF2050C8; // the layered picture's layers

struct Box {
    int x, y, width, height;
};
// Where the project puts its elements, in ELEMENTS' order.
constexpr Box kStill{10, 10, 120, 90}, kLayers{150, 10, 160, 100}, kText{10, 130, 200, 40},
    kTable{220, 130, 160, 60};
enum Element { kStillAt = 1, kLayersAt, kTextAt, kTableAt, kSoundAt };

// The project's qel text: white ground, black border, the media in "media/" (prefix).
std::string projectText(const std::string& prefix = "media/") {
    auto box = [](const Box& b) {
        return "X is " + std::to_string(b.x) + "; Y is " + std::to_string(b.y) + "; WIDTH is " +
               std::to_string(b.width) + "; HEIGHT is " + std::to_string(b.height) + "; ";
    };
    return "module is Kinds end;\n"
           "object Kinds is cRunProject with\n"
           "    WIDTH is 400; HEIGHT is 300; DISPLAYMODE is -1;\n"
           "    FORERED is 0; FOREGREEN is 0; FOREBLUE is 0; BACKRED is 255; BACKGREEN is 255; BACKBLUE is "
           "255;\n"
           "    DOCUMENT is cRunDocument with ELEMENTS is [\n"
           "        cQTImageElement with " +
           box(kStill) + "URL is \"" + prefix + "still.png\"; end,\n        CIMAGELAYER with " +
           box(kLayers) + "URL is \"" + prefix + "layers.psd\"; end,\n        cTextElement with " +
           box(kText) + "URL is \"" + prefix + "text.html\"; end,\n        cTableElement with " +
           box(kTable) + "ROWHEIGHT is 20; CELLWIDTH is 80; URL is \"" + prefix +
           "table.txt\"; end,\n"
           "        cTavimo with URL is \"" +
           prefix +
           "tone.wav\"; LISTENER is cTestListener with end; end];\n"
           "    end;\n"
           "end;\n";
}

// The RGB bytes ImageMagick decodes the picture at path to.
std::vector<unsigned char> imageMagickDecode(const std::filesystem::path& path) {
    const std::string command = "convert '" + path.string() + "' -depth 8 rgb:-";
    std::vector<unsigned char> bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        unsigned char block[4096];
        for (std::size_t got; (got = fread(block, 1, sizeof block, pipe)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        pclose(pipe);
    }
    return bytes;
}

class ElementKinds : public PlayerWindowTest {
  protected:
    bool onScript() const override { return false; }
    void SetUp() override {
        PlayerWindowTest::SetUp();
        ASSERT_FALSE(folder.root().empty());
        std::filesystem::copy(kMedia, folder.pathOf("media"));
        project = folder.write("Kinds.qp", projectText());
        savedOutput = GetSoundOutputKind();
        SetSoundOutputKind(SoundOutputKind::headless);
        startPlugins();
    }
    void TearDown() override {
        if (window() != nullptr) {
            EXPECT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
        }
        SetSoundOutputKind(savedOutput);
        PlayerWindowTest::TearDown();
    }
    // OPENFILE, then the update the window's showing asks for; the pixels it shows.
    std::vector<uint32_t> open() {
        EXPECT_EQ(raised(Q_OPENFILE, roots[3], {string(project)}), 0);
        EXPECT_EQ(raised(Q_UPDATE, roots[0]), 0);
        SInt16 width = 0, height = 0;
        std::vector<uint32_t> pixels = presented(width, height);
        EXPECT_EQ(width, kProjectWidth);
        EXPECT_EQ(height, kProjectHeight + 15);
        return pixels;
    }
    // The element at position (from 1) of the shown document, read afresh (the collector
    // may move it between sends).
    Value element(int position) {
        Value document = field(roots[1], Q_DOCUMENT);
        Value list = field(document, Q_ELEMENTS);
        return qel::slotsOf(qel::headerOf(list))[position - 1];
    }
    // The named object id of the harness's module.
    Value fetchObject(uint16_t id) {
        Value object{};
        EXPECT_EQ(run([&] { object = qel::fqFetch(machine, id); }), 0);
        return object;
    }
    // A field of a plug-in's class, read in a frame of its module.
    Value pluginField(const char* module, Value object, uint16_t id) {
        Value value{};
        EXPECT_EQ(runIn(module, [&] { value = qel::fqGetField(machine, object, id); }), 0) << module;
        return value;
    }
    // The REPORTERROR codes noted since the last look, and the other notes kept in `heard`.
    std::vector<int32_t> reported() {
        std::vector<int32_t> codes;
        for (const std::string& note : takeNotes(3)) {
            if (note.rfind("REPORTERROR ", 0) == 0)
                codes.push_back(std::stoi(note.substr(12)));
            else
                heard.push_back(note);
        }
        return codes;
    }
    // Ticks of 1/60 s (clock, headless output, gApplication IDLE) until the listener heard
    // the sound's end; false after limit ticks.
    bool playToTheEnd(int limit) {
        for (int tick = 0; tick < limit; ++tick) {
            for (const std::string& note : heard)
                if (note == "EVENT CFINISHEDEVENT") return true;
            clock.AdvanceMicroseconds(1000000 / 60);
            SyncHeadlessSoundOutput();
            EXPECT_EQ(raised(Q_IDLE, roots[3]), 0);
            for (int32_t code : reported())
                ADD_FAILURE() << "reported " << code;
        }
        return false;
    }
    // Pixels of the box that are not white.
    static int inkIn(const std::vector<uint32_t>& pixels, const Box& b) {
        int ink = 0;
        for (int v = b.y; v < b.y + b.height; ++v)
            for (int h = b.x; h < b.x + b.width; ++h)
                ink += pixels.at(std::size_t(v) * kProjectWidth + h) != kWhite;
        return ink;
    }
    // Pixels in the band of `margin` around the box that are not white.
    static int inkAround(const std::vector<uint32_t>& pixels, const Box& b, int margin) {
        const Box outer{b.x - margin, b.y - margin, b.width + 2 * margin, b.height + 2 * margin};
        return inkIn(pixels, outer) - inkIn(pixels, b);
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int h, int v) {
        return pixels.at(std::size_t(v) * kProjectWidth + h);
    }
    // Whether each kind shows in its box.
    static bool stillShows(const std::vector<uint32_t>& pixels) { return inkIn(pixels, kStill) > 1000; }
    static bool layersShow(const std::vector<uint32_t>& pixels) {
        return at(pixels, kLayers.x + 5, kLayers.y + 5) == kYellow &&
               at(pixels, kLayers.x + 80, kLayers.y + 50) == kBlue;
    }
    static bool textShows(const std::vector<uint32_t>& pixels) { return inkIn(pixels, kText) > 50; }
    static bool tableShows(const std::vector<uint32_t>& pixels) {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                if (inkIn(pixels, Box{kTable.x + 80 * column, kTable.y + 20 * row, 80, 20}) < 10)
                    return false;
        return true;
    }

    harness::ScratchFolder folder;
    std::string project;
    std::vector<std::string> heard;
    SoundOutputKind savedOutput = SoundOutputKind::headless;
};

TEST_F(ElementKinds, EachKindShowsInItsBox) {
    StartHeadlessSoundCapture();
    const std::vector<uint32_t> pixels = open();
    EXPECT_TRUE(reported().empty());

    // The still picture at its natural size: ImageMagick's pixels.
    const std::vector<unsigned char> decoded = imageMagickDecode(kMedia / "still.png");
    ASSERT_EQ(decoded.size(), std::size_t(kStill.width * kStill.height * 3)) << "convert still.png rgb:-";
    int differing = 0;
    for (int v = 0; v < kStill.height; ++v)
        for (int h = 0; h < kStill.width; ++h) {
            const unsigned char* rgb = &decoded[std::size_t(v * kStill.width + h) * 3];
            const uint32_t expected = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
            differing += at(pixels, kStill.x + h, kStill.y + v) != expected;
        }
    EXPECT_EQ(differing, 0);

    // The layered picture: the yellow ground layer under the blue bar layer.
    EXPECT_EQ(at(pixels, kLayers.x + 5, kLayers.y + 5), kYellow);
    EXPECT_EQ(at(pixels, kLayers.x + 25, kLayers.y + 40), kBlue);
    EXPECT_EQ(at(pixels, kLayers.x + 138, kLayers.y + 63), kBlue);
    EXPECT_EQ(at(pixels, kLayers.x + 80, kLayers.y + 70), kYellow);

    // The text's glyphs lie inside its box only; the table's two columns of three rows.
    EXPECT_GT(inkIn(pixels, kText), 50);
    EXPECT_EQ(inkAround(pixels, kText, 8), 0);
    EXPECT_TRUE(tableShows(pixels));
    EXPECT_EQ(inkIn(pixels, Box{kTable.x, kTable.y + 60, kTable.width, 10}), 0) << "no fourth row";
    EXPECT_EQ(inkAround(pixels, kTable, 8), 0);

    // The sound plays to its end on the headless output: about half a second of tone.
    ASSERT_TRUE(playToTheEnd(600));
    const std::vector<SInt16> samples = TakeHeadlessSoundCapture();
    int loud = 0;
    for (std::size_t k = 0; k + 1 < samples.size(); k += 2)
        loud += std::abs(samples[k]) > 100;
    EXPECT_GT(loud, 17000);
    EXPECT_LT(loud, 23000);
}

TEST_F(ElementKinds, ClosingReleasesWhatTheElementsMade) {
    open();
    ASSERT_TRUE(reported().empty());
    struct Held {
        uint32_t id;
        uint32_t kind;
        const char* what;
    };
    std::vector<Held> held;
    auto payload = [](Value value) { return value.payload; };
    held.push_back({payload(pluginField(
                        "RunFilmix", pluginField("RunFilmix", element(kStillAt), FI::Q_VARIANT), FI::Q_DATA)),
                    vessa::kGraphicsWorldKind, "the decoded picture"});
    held.push_back(
        {payload(pluginField("RunStratum", pluginField("RunStratum", element(kLayersAt), ST::Q_VARIANT),
                             ST::Q_DATA)),
         vessa::kLayerCollectionKind, "the layers"});
    held.push_back({payload(pluginField("RunChime", element(kSoundAt), CH::Q_SOUNDDATA)),
                    vessa::kSoundChannelKind, "the sound channel"});
    for (int position : {kStillAt, kLayersAt, kTextAt, kTableAt})
        held.push_back({payload(field(field(element(position), Q_CLIPREGION), Q_DATA)), vessa::kRegionKind,
                        "a clip region"});
    for (const Held& h : held)
        ASSERT_EQ(run([&] { fqLookupHandle(machine, h.id, h.kind); }), 0) << h.what << " is live while shown";

    ASSERT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
    for (const Held& h : held)
        EXPECT_NE(run([&] { fqLookupHandle(machine, h.id, h.kind); }), 0)
            << h.what << " outlives the document";
    EXPECT_EQ(field(roots[1], Q_DOCUMENT).tag, qel::kTagNone);
    EXPECT_FALSE(SoundOutputIsOpen()) << "a sound channel is left";
    EXPECT_TRUE(reported().empty());
}

// Each medium missing, then cut to its first half: that element draws nothing and its
// failure is reported once (a truncated file some reader still takes draws what it read,
// and is no failure); every other element shows.
TEST_F(ElementKinds, AMissingOrDamagedMediumLeavesTheOthers) {
    const struct {
        const char* file;
        Element element;
        bool truncatedFails; // the reader refuses the first half of the file
    } media[] = {
        {"still.png", kStillAt, true},  {"layers.psd", kLayersAt, false}, {"text.html", kTextAt, false},
        {"table.txt", kTableAt, false}, {"tone.wav", kSoundAt, false},
    };
    for (const auto& medium : media)
        for (bool missing : {true, false}) {
            SCOPED_TRACE(std::string(medium.file) + (missing ? " missing" : " truncated"));
            const std::filesystem::path path = folder.pathOf("media") + "/" + medium.file;
            const std::string whole = harness::ScratchFolder::contents(path.string());
            if (missing)
                std::filesystem::remove(path);
            else
                std::filesystem::resize_file(path, whole.size() / 2);

            const std::vector<uint32_t> pixels = open();
            const std::vector<int32_t> codes = reported();
            if (missing) {
                EXPECT_EQ(codes, std::vector<int32_t>{-43});
            } else if (medium.truncatedFails) {
                EXPECT_EQ(codes.size(), 1u);
            } else {
                EXPECT_LE(codes.size(), 1u);
            }
            const struct {
                Element element;
                Box box;
                bool (*shows)(const std::vector<uint32_t>&);
            } kinds[] = {{kStillAt, kStill, stillShows},
                         {kLayersAt, kLayers, layersShow},
                         {kTextAt, kText, textShows},
                         {kTableAt, kTable, tableShows}};
            for (const auto& kind : kinds) {
                if (kind.element != medium.element) {
                    EXPECT_TRUE(kind.shows(pixels)) << "element " << kind.element;
                } else if (missing) {
                    EXPECT_EQ(inkIn(pixels, kind.box), 0) << "element " << kind.element;
                }
            }
            ASSERT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
            EXPECT_TRUE(reported().empty()) << "reported again when closing";
            std::ofstream(path, std::ios::binary) << whole;
        }
}

// The same media as items of a media archive ("media.qa#still.png"...), packed in chunks:
// every kind shows, the sound plays from its copy in the URL cache, which goes with it.
TEST_F(ElementKinds, ArchivedMediaShowToo) {
    {
        archive_test::ArchiveWriter writer(folder.pathOf("media.qa"));
        std::vector<archive_test::Entry> entries;
        for (const char* name : {"still.png", "layers.psd", "text.html", "table.txt", "tone.wav"}) {
            const std::string bytes = harness::ScratchFolder::contents((kMedia / name).string());
            entries.push_back(writer.addCompressed(name, std::vector<uint8_t>(bytes.begin(), bytes.end())));
        }
        writer.finish(entries);
    }
    const std::filesystem::path cache = folder.pathOf("cache");
    std::filesystem::create_directories(cache);
    ASSERT_EQ(raised(Q_STARTCACHE, fetchObject(Q_OURLTESTHELPER), {string(cache.string() + "/")}), 0);
    project = folder.write("Archived.qp", projectText("media.qa#"));
    std::filesystem::remove_all(folder.pathOf("media"));

    const std::vector<uint32_t> pixels = open();
    EXPECT_TRUE(reported().empty());
    EXPECT_TRUE(stillShows(pixels));
    EXPECT_TRUE(layersShow(pixels));
    EXPECT_TRUE(textShows(pixels));
    EXPECT_TRUE(tableShows(pixels));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), {}), 1) << "the sound's copy";
    EXPECT_TRUE(playToTheEnd(600));
    ASSERT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), {}), 0)
        << "the copy goes with the sound";
}

// Media must lie under the project's folder: a URL that leaves it is refused (access
// denied), as is one of another scheme.
TEST_F(ElementKinds, MediaOutsideTheProjectAreRefused) {
    for (const char* url :
         {"../outside.png", "file:///etc/passwd", "media/../../outside.png", "http://example.com/x.png"}) {
        SCOPED_TRACE(url);
        std::string text = projectText();
        const std::string still = "media/still.png";
        text.replace(text.find(still), still.size(), url);
        project = folder.write("Outside.qp", text);
        const std::vector<uint32_t> pixels = open();
        EXPECT_EQ(reported(), std::vector<int32_t>{-5000});
        EXPECT_EQ(inkIn(pixels, kStill), 0);
        EXPECT_TRUE(layersShow(pixels));
        ASSERT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
    }
}

} // namespace
