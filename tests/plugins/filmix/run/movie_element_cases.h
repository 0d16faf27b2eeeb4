// Movie elements through real sends, for either build (run/ and edit/ include this file):
// the record made from each movie source and ended again, the drawing cycle on the manual
// clock against ffmpeg's frames and the headless sound, the action filter's table, the
// clip and bounds table, and movies still loading.
//
// The element is a cRecordingMovie of the test script: a cQTMovie whose handlers of the
// controller's reports note them as texts in NOTES, and whose shape and visibility
// questions answer its SHOWN and CLIPS fields.
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/files.h>
#include <toolbox/memory.h>
#include <toolbox/movie_controllers.h>
#include <toolbox/movie_playback.h>
#include <toolbox/regions.h>
#include <toolbox/sound_output.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../../toolbox/quicktime/loopback_http.h"
#include "../../../toolbox/quicktime/playback_fixtures.h"
#include "filmix_support.h"
#include "movies/controller_record.h"

namespace filmix_movie_test {

using namespace filmix_test;
using namespace playback_fixtures;
using filmix::movies::ControllerRecord;
using filmix::movies::kControllerRecordKind;
using toolbox::quicktime::LiveMovieControllerCount;
using toolbox::quicktime::LiveMovieCount;

constexpr int kStage = 0, kMovie = 1, kSpare = 2, kRegion = 3, kLayout = 4;

// The test script's classes, for the build's module.
inline std::string Script() {
    const std::string module = kFilmix;
    return "module FilmixMovieScript: 0;\n"
           "class cRecordingMovie is " +
           module + "!cQTMovie; has\n" + R"(
    NOTES;
    SHOWN;
    CLIPS;
    FAILTRACKS;
    NOTE(line) do
        if self.NOTES = void then self.NOTES := [line]; else self.NOTES := self.NOTES + [line]; end;
    end;
    SETMEDIAISFINISHED() do self.NOTE("FINISHED"); end;
    RATECHANGED(percent) do self.NOTE("RATE " + percent.ToString()); end;
    TIMECHANGED(moment, units) do self.NOTE("TIME " + moment.ToString() + " " + units.ToString()); end;
    SIZECHANGED() do self.NOTE("SIZE"); end;
    DURATIONCHANGED(length) do self.NOTE("DURATION " + length.ToString()); end;
    GETTIMESCALE() do result := 600; end;
    EXECUTEHREF(link) do self.NOTE("HREF " + link); end;
    EXECUTELIMIT(lowest, highest) do self.NOTE("LIMIT " + lowest.ToString() + " " + highest.ToString()); end;
    EXECUTENUMBERWIRE(wireNumber, wireText) do self.NOTE("WIRE " + wireNumber.ToString() + " " + wireText); end;
    EXECUTEMESSAGEWIRE(wireText) do self.NOTE("MESSAGE " + wireText); end;
    EXECUTESTATUS(status) do self.NOTE("STATUS " + status.ToString()); end;
    FINDCONTROLLER(request) do self.NOTE("FIND"); end;
    ISSHOWNELEMENT() do result := self.SHOWN <> false; end;
    ISCLIPPING() do result := self.CLIPS = true; end;
    CREATETRACKS() do if self.FAILTRACKS <> void then KERNEL.Signal(self.FAILTRACKS); end; end;
end;
)";
}

// Every test plays on the harness's manual clock and sounds through the headless output.
class MovieElement : public FilmixTest {
  protected:
    void SetUp() override {
        FilmixTest::SetUp();
        SetSoundOutputKind(SoundOutputKind::headless);
        scriptPath = folder.Write("movie_script.q", Script());
        movie = MakeH264Movie(folder, 2);
        ASSERT_FALSE(movie.empty());
    }
    void TearDown() override {
        // Whatever a test left, no movie or controller may outlive its element.
        for (int root : {kMovie, kSpare})
            if (qel::isHeapObject(roots[root])) sendIn(kFilmix, fx::Q_DELETEDATA, roots[root], {});
        FilmixTest::TearDown();
        EXPECT_EQ(LiveMovieControllerCount(), 0);
        EXPECT_EQ(LiveMovieCount(), 0);
    }

    // roots[kStage] := a stage whose offscreen (and QuickTime offscreen) is world, its clip all
    // of it and its mask empty.
    void makeStage(World& world) {
        roots[kStage] = create(Q_CRUNTIME);
        const Value pointer = worldPointer(world.world, false);
        setField(roots[kStage], Q_OFFSCREEN, pointer);
        setField(roots[kStage], Q_QTOFFSCREEN, pointer);
        roots[kLayout] = regionObject(Rect{0, 0, SInt16(world.Height()), SInt16(world.Width())});
        setField(roots[kStage], Q_CLIPREGION, roots[kLayout]);
        roots[kLayout] = regionObject(Rect{0, 0, 0, 0});
        setField(roots[kStage], Q_MASKREGION, roots[kLayout]);
    }
    // roots[root] := a recording movie element on the stage at (x, y), width by height.
    void makeElement(int root, int32_t x, int32_t y, int32_t width, int32_t height, bool layered = true,
                     bool controlled = false) {
        ASSERT_EQ(run([&] {
                      roots[root] = newScripted(scriptPath, "FilmixMovieScript!cRecordingMovie", roots + 5);
                  }),
                  0);
        setField(roots[root], Q_RUNTIME, roots[kStage]);
        setField(roots[root], Q_X, integer(x));
        setField(roots[root], Q_Y, integer(y));
        setField(roots[root], Q_WIDTH, integer(width));
        setField(roots[root], Q_HEIGHT, integer(height));
        setFieldFx(roots[root], fx::Q_LAYERED, qel::makeBoolean(layered));
        setFieldFx(roots[root], fx::Q_CONTROLLED, qel::makeBoolean(controlled));
        setFieldFx(roots[root], fx::Q_WIRED, qel::makeBoolean(false));
        roots[kRegion] = regionObject(Rect{0, 0, 0, 0});
        setField(roots[root], Q_CLIPREGION, roots[kRegion]);
    }
    // A STRING in roots[5] (the scratch root).
    Value text(const std::string& bytes) {
        EXPECT_EQ(run([&] { roots[5] = string(bytes); }), 0);
        return roots[5];
    }
    int32_t send(int root, uint16_t message, std::initializer_list<Value> arguments = {},
                 Value* answer = nullptr) {
        return sendIn(kFilmix, message, roots[root], arguments, answer);
    }
    // The element's record, as the natives keep it.
    ControllerRecord* recordOf(int root) {
        const Value data = fieldFx(roots[root], fx::Q_CONTROLLERDATA);
        if (data.tag != qel::kTagPointer) return nullptr;
        ControllerRecord* record = nullptr;
        EXPECT_EQ(run([&] {
                      record = static_cast<ControllerRecord*>(
                          fqLookupHandle(machine, data.payload, kControllerRecordKind));
                  }),
                  0);
        return record;
    }
    // The element's notes since the last call, which empties them.
    std::vector<std::string> notes(int root = kMovie) {
        std::vector<std::string> texts;
        for (Value note : elementsOfArray(field(roots[root], Q_NOTES)))
            texts.push_back(bytesOf(note));
        setField(roots[root], Q_NOTES, gqVoid);
        return texts;
    }
    // Makes the element's record from the movie file and its controller.
    void openMovie(int root, const std::string& path) {
        ASSERT_EQ(send(root, fx::Q_CREATEDATAWITHURL, {text("file://" + path)}), 0);
        ASSERT_EQ(send(root, fx::Q_CREATECONTROLLER), 0);
    }
    // Whether gQTStuff's number still reaches an element (a recording movie answers its
    // GETTIMESCALE).
    bool reaches(int32_t number) {
        Value answer{};
        EXPECT_EQ(runIn(kFilmix,
                        [&] {
                            fqFromMessage(machine, fx::Q_GETTIMESCALE);
                            answer = machine->accumulator;
                        }),
                  0);
        return sendFx(fx::Q_DISPATCHCONTROLLER, roots[7], {integer(number), answer}) != gqVoid;
    }
    // Moves the clock on by milliseconds in 10 ms steps, the element idling after each.
    void play(int root, int milliseconds) {
        for (int done = 0; done < milliseconds; done += 10) {
            clock.AdvanceMicroseconds(10000); // the harness's manual clock
            ASSERT_EQ(send(root, fx::Q_IDLEDATA), 0);
        }
    }
    // The world's pixels of (left, top) kWidth by kHeight against ffmpeg's frame at 1 s and
    // its neighbours.
    void expectFrameAtOneSecond(const std::string& path, const World& world, int left = 0, int top = 0) {
        const std::vector<unsigned char> shown = world.Area(left, top, kWidth, kHeight);
        const double atOne = Psnr(shown, FfmpegFrame(folder, path, "1"));
        EXPECT_GE(atOne, 35.0);
        EXPECT_LT(Psnr(shown, FfmpegFrame(folder, path, "0.96")), atOne);
        EXPECT_LT(Psnr(shown, FfmpegFrame(folder, path, "1.04")), atOne);
    }
    // A POINTER to world; disposed of after the test when owned.
    Value worldPointer(GWorldPtr world, bool owned) {
        return qel::makeValue(qel::kTagPointer, keep(vessa::kGraphicsWorldKind, world, [world, owned] {
                                  if (owned) DisposeGWorld(world);
                              }));
    }

    movie_fixtures::Folder folder;
    std::string scriptPath, movie;
};

// ---- Sources and the record's life ----

// A movie whose movie atom lies at byte 4096 of a file of its own (chunk offsets from the
// file's start, as media archives store movies); its path.
inline std::string MovieAtOffset(const movie_fixtures::Folder& folder, const std::string& source) {
    const std::string path = folder.Write("archive.bin", std::string(4096, 'x'));
    Movie movie = movie_fixtures::MovieOfFile(source);
    FSRef ref;
    FSIORefNum fork = 0;
    EXPECT_EQ(toolbox::files::MakeRefFromPath(path, ref), noErr);
    EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
    EXPECT_EQ(PutMovieIntoDataFork(movie, fork, 4096, 1 << 30), noErr);
    FSCloseFork(fork);
    DisposeMovie(movie);
    return path;
}

// Each source makes a record whose movie keeps its own size at a doubled box; DELETEDATA
// leaves no movie or controller live, and the element's list entry is gone.
TEST_F(MovieElement, EverySourceMakesARecord) {
    World world(2 * kWidth, 2 * kHeight);
    makeStage(world);
    const std::vector<unsigned char> bytes = FileBytes(movie);
    loopback_http::Server server(std::string(bytes.begin(), bytes.end()));
    const std::string atOffset = MovieAtOffset(folder, movie);
    struct Source {
        const char* name;
        std::function<int32_t()> make;
    };
    const Source sources[] = {
        {"file URL", [&] { return send(kMovie, fx::Q_CREATEDATAWITHURL, {text("file://" + movie)}); }},
        {"memory",
         [&] {
             const Value buffer = bufferPointer(bytes);
             return send(kMovie, fx::Q_CREATEDATABUFFERED, {buffer, integer(int32_t(bytes.size()))});
         }},
        {"fork at 4096",
         [&] {
             FSRef ref;
             FSIORefNum fork = 0;
             EXPECT_EQ(toolbox::files::MakeRefFromPath(atOffset, ref), noErr);
             EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
             const int32_t code = send(kMovie, fx::Q_CREATEDATAWITHMEDIADB, {integer(fork), integer(4096)});
             FSCloseFork(fork); // the movie reads its own duplicate
             return code;
         }},
        {"http", [&] { return send(kMovie, fx::Q_CREATEDATAWITHURL, {text(server.URL())}); }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        makeElement(kMovie, 0, 0, 2 * kWidth, 2 * kHeight);
        ASSERT_EQ(source.make(), 0);
        EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_CONTROLLERDATA).tag, qel::kTagPointer);
        Value playable{};
        for (int turn = 0; turn < 2000 && playable != gqTrue; ++turn) {
            ASSERT_EQ(send(kMovie, fx::Q_ISPLAYABLE, {}, &playable), 0);
            if (playable != gqTrue) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(playable, gqTrue);
        ASSERT_EQ(send(kMovie, fx::Q_CREATECONTROLLER), 0);
        ASSERT_EQ(send(kMovie, fx::Q_TRANSFORMDATA), 0);
        Value width{}, height{};
        EXPECT_EQ(send(kMovie, fx::Q_GETDATAWIDTH, {}, &width), 0);
        EXPECT_EQ(send(kMovie, fx::Q_GETDATAHEIGHT, {}, &height), 0);
        EXPECT_EQ(width, integer(kWidth));
        EXPECT_EQ(height, integer(kHeight));
        EXPECT_EQ(LiveMovieCount(), 1);
        EXPECT_EQ(LiveMovieControllerCount(), 1);
        const int32_t number = recordOf(kMovie)->number;
        ASSERT_EQ(send(kMovie, fx::Q_DELETEDATA), 0);
        EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_CONTROLLERDATA), gqVoid);
        EXPECT_EQ(LiveMovieCount(), 0);
        EXPECT_EQ(LiveMovieControllerCount(), 0);
        EXPECT_FALSE(reaches(number));
    }
    // Without a record the size is cElement's (the box) and DELETEDATA does nothing.
    Value width{};
    EXPECT_EQ(send(kMovie, fx::Q_GETDATAWIDTH, {}, &width), 0);
    EXPECT_EQ(width, integer(2 * kWidth));
    EXPECT_EQ(send(kMovie, fx::Q_DELETEDATA), 0);
}

// Making a record over one ends the old one; a failing CREATECONTROLLER ends the record it
// was given, so nothing stays live; a missing file and a buffer shorter than its size are
// refused without a record.
TEST_F(MovieElement, RecordsAreEndedWhateverHappens) {
    World world(kWidth, kHeight);
    makeStage(world);
    makeElement(kMovie, 0, 0, kWidth, kHeight);
    openMovie(kMovie, movie);
    const int32_t first = recordOf(kMovie)->number;
    ASSERT_EQ(send(kMovie, fx::Q_CREATEDATAWITHURL, {text("file://" + movie)}), 0);
    EXPECT_EQ(LiveMovieCount(), 1);
    EXPECT_EQ(LiveMovieControllerCount(), 0);
    EXPECT_FALSE(reaches(first));

    setField(roots[kMovie], Q_FAILTRACKS, integer(-50));
    EXPECT_EQ(send(kMovie, fx::Q_CREATECONTROLLER), -50);
    EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_CONTROLLERDATA), gqVoid);
    EXPECT_EQ(LiveMovieCount(), 0);
    EXPECT_EQ(LiveMovieControllerCount(), 0);

    EXPECT_LT(send(kMovie, fx::Q_CREATEDATAWITHURL, {text("file://" + folder.Path("none.mov"))}), 0);
    const std::vector<unsigned char> bytes = FileBytes(movie);
    const Value buffer = bufferPointer(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 100));
    EXPECT_EQ(send(kMovie, fx::Q_CREATEDATABUFFERED, {buffer, integer(int32_t(bytes.size()))}),
              qel::kRuntimeFailure);
    EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_CONTROLLERDATA), gqVoid);
    EXPECT_EQ(LiveMovieCount(), 0);
}

// ---- Playing ----

// After RUNDATA(true) a layered movie's offscreen picture at 1 s is ffmpeg's frame of 1 s,
// and the sound holds the fixture's tone from its start; the bytes of a buffered movie may
// go once the record is made.
TEST_F(MovieElement, ALayeredMoviePlaysOnTheClock) {
    World world(2 * kWidth, 2 * kHeight);
    makeStage(world);
    makeElement(kMovie, 40, 30, kWidth, kHeight);
    openMovie(kMovie, movie);
    ASSERT_EQ(send(kMovie, fx::Q_TRANSFORMDATA), 0);
    StartHeadlessSoundCapture();
    ASSERT_EQ(send(kMovie, fx::Q_RUNDATA, {gqTrue}), 0);
    EXPECT_EQ(sendFx(fx::Q_ISPLAYING, roots[kMovie]), gqTrue);
    play(kMovie, 1000);
    SyncHeadlessSoundOutput();
    ASSERT_EQ(send(kMovie, fx::Q_DRAW, {integer(0), integer(0), integer(2 * kWidth), integer(2 * kHeight)}),
              0);
    expectFrameAtOneSecond(movie, world, 40, 30);
    ASSERT_EQ(send(kMovie, fx::Q_RUNDATA, {gqFalse}), 0);
    EXPECT_EQ(sendFx(fx::Q_ISPLAYING, roots[kMovie]), gqFalse);
    const std::vector<SInt16> captured = TakeHeadlessSoundCapture();
    ASSERT_GE(captured.size(), std::size_t{2 * kSoundOutputRate / 2});
    std::size_t first = 0;
    while (2 * first < captured.size() && std::abs(captured[2 * first]) < 2000)
        ++first;
    EXPECT_LT(first, std::size_t{kSoundOutputRate / 50}) << "the tone starts late";
    int crossings = 0;
    const std::size_t span = kSoundOutputRate / 2;
    for (std::size_t frame = first + 1; frame < first + span && 2 * frame < captured.size(); ++frame)
        if (captured[2 * (frame - 1)] < 0 && captured[2 * frame] >= 0) ++crossings;
    EXPECT_NEAR(crossings * 2.0, 440.0, 15.0);

    // An AVI the pointer data handler refuses comes in through an importer; its buffer is
    // overwritten and released at once.
    const std::string avi =
        MakeMovie(folder, "clip.avi", {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le"}, 2);
    std::vector<unsigned char> bytes = FileBytes(avi);
    auto* lent = new unsigned char[bytes.size()];
    std::memcpy(lent, bytes.data(), bytes.size());
    uint32_t id = 0;
    ASSERT_EQ(run([&] { id = fqRegisterBuffer(machine, lent, uint32_t(bytes.size())); }), 0);
    makeElement(kSpare, 0, 0, kWidth, kHeight);
    ASSERT_EQ(send(kSpare, fx::Q_CREATEDATABUFFERED,
                   {qel::makeValue(qel::kTagPointer, id), integer(int32_t(bytes.size()))}),
              0);
    ASSERT_EQ(run([&] { fqReleaseHandle(machine, id, qel::kBufferHandleKind); }), 0);
    std::memset(lent, 0, bytes.size());
    delete[] lent;
    ASSERT_EQ(send(kSpare, fx::Q_CREATECONTROLLER), 0);
    ASSERT_EQ(send(kSpare, fx::Q_TRANSFORMDATA), 0);
    ASSERT_EQ(send(kSpare, fx::Q_RUNDATA, {gqTrue}), 0);
    play(kSpare, 1000);
    ASSERT_EQ(send(kSpare, fx::Q_DRAW, {integer(0), integer(0), integer(kWidth), integer(kHeight)}), 0);
    expectFrameAtOneSecond(avi, world);
}

// ---- The action filter ----

// The table of what the controller reports and what the element hears.
TEST_F(MovieElement, TheFilterTellsTheElement) {
    World world(kWidth, kHeight);
    makeStage(world);
    // A movie of time scale 2400 is published at 1000.
    Movie source = movie_fixtures::MovieOfFile(movie);
    SetMovieTimeScale(source, 2400);
    const FSSpec location = movie_fixtures::LocationOf(folder.Write("fine.mov", ""));
    Movie flattened = FlattenMovieData(source, 0, &location, 0, 0, createMovieFileDeleteCurFile);
    ASSERT_NE(flattened, nullptr);
    DisposeMovie(flattened);
    DisposeMovie(source);
    makeElement(kMovie, 0, 0, kWidth, kHeight);
    openMovie(kMovie, folder.Path("fine.mov"));
    EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_MEDIATIMESCALE), integer(1000));
    EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_MEDIAISFINISHED), gqFalse);
    EXPECT_EQ(fieldFx(roots[kMovie], fx::Q_RATE), integer(100));
    ControllerRecord* record = recordOf(kMovie);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags & 0x14u, 0x14u);
    notes();

    // Rates in percent; a stop in the middle is only a rate change.
    setField(roots[kMovie], Q_RATE, integer(150));
    ASSERT_EQ(send(kMovie, fx::Q_RUNDATA, {gqTrue}), 0);
    EXPECT_EQ(notes(), std::vector<std::string>{"RATE 150"});
    play(kMovie, 300);
    ASSERT_EQ(send(kMovie, fx::Q_RUNDATA, {gqFalse}), 0);
    EXPECT_EQ(notes(), std::vector<std::string>{"RATE 0"});
    setField(roots[kMovie], Q_RATE, integer(-100));
    ASSERT_EQ(send(kMovie, fx::Q_RUNDATA, {gqTrue}), 0);
    EXPECT_EQ(notes(), std::vector<std::string>{"RATE -100"});
    // Backwards to the start, and forwards to the end: the element hears it finished.
    play(kMovie, 1000);
    EXPECT_EQ(notes(), (std::vector<std::string>{"FINISHED", "RATE 0"}));
    setField(roots[kMovie], Q_RATE, integer(100));
    ASSERT_EQ(send(kMovie, fx::Q_RUNDATA, {gqTrue}), 0);
    play(kMovie, 2200);
    EXPECT_EQ(notes(), (std::vector<std::string>{"RATE 100", "FINISHED", "RATE 0"}));

    // A size change while a transform is pending goes unheard; once shown it is heard.
    ASSERT_EQ(send(kMovie, fx::Q_TRANSFORMDATA), 0);
    notes();
    const Rect moved{10, 10, SInt16(10 + kHeight / 2), SInt16(10 + kWidth / 2)};
    MCSetControllerBoundsRect(record->controller, &moved);
    EXPECT_EQ(notes(), std::vector<std::string>{});
    ASSERT_EQ(send(kMovie, fx::Q_UPDATEDDATA), 0);
    const Rect back{0, 0, kHeight, kWidth};
    MCSetControllerBoundsRect(record->controller, &back);
    EXPECT_EQ(notes(), std::vector<std::string>{"SIZE"});

    // Links: the bare URL inside '<' '>', any other text unchanged; the filter consumes them.
    struct Link {
        const char* text;
        const char* heard;
    };
    for (const Link& link : {Link{"<http://example.net/a>T<x>", "HREF http://example.net/a"},
                             Link{"<http://example.net/b", "HREF http://example.net/b"},
                             Link{"http://example.net/c", "HREF http://example.net/c"}}) {
        Handle handle = nullptr;
        PtrToHand(link.text, &handle, Size(std::strlen(link.text)));
        EXPECT_TRUE(toolbox::quicktime::FireControllerAction(record->controller, mcActionLinkToURL, handle));
        DisposeHandle(handle);
        EXPECT_EQ(notes(), std::vector<std::string>{link.heard});
    }
    // Time limits in the element's time scale (600 here, the movie's is 1000).
    TimeValue limits[2] = {500, 1500};
    EXPECT_FALSE(toolbox::quicktime::FireControllerAction(record->controller, mcActionSetControllerTimeLimits,
                                                          limits));
    EXPECT_EQ(notes(), std::vector<std::string>{"LIMIT 300 900"});
    // A streaming status is heard once however often it repeats; an error is -1.
    QTStatusStringRecord status{kStatusStringIsStreamingStatus | (7 << 16), nullptr};
    for (int repeat = 0; repeat < 3; ++repeat)
        toolbox::quicktime::FireControllerAction(record->controller, mcActionShowStatusString, &status);
    QTStatusStringRecord plain{7 << 16, nullptr};
    toolbox::quicktime::FireControllerAction(record->controller, mcActionShowStatusString, &plain);
    QTStatusStringRecord failed{kStatusStringIsStreamingStatus | kStatusIsError, nullptr};
    toolbox::quicktime::FireControllerAction(record->controller, mcActionShowStatusString, &failed);
    EXPECT_EQ(notes(), (std::vector<std::string>{"STATUS 7", "STATUS -1"}));
    // A message string, and an application wired action's number and text.
    const unsigned char message[] = "\x05hello";
    toolbox::quicktime::FireControllerAction(record->controller, mcActionShowMessageString,
                                             const_cast<unsigned char*>(message));
    QTAtomContainer container = nullptr;
    ASSERT_EQ(QTNewAtomContainer(&container), noErr);
    QTAtom action = 0;
    QTInsertChild(container, kParentAtomIsContainer, MakeFourCharCode("actn"), 1, 0, 0, nullptr, &action);
    const unsigned char kind[] = {0, 0, 0x20, 0}, number[] = {0, 0, 1, 2}, words[] = "\x03two";
    QTInsertChild(container, action, kWhichAction, 1, 0, 4, kind, nullptr);
    QTInsertChild(container, action, kActionParameter, 1, 0, 4, number, nullptr);
    QTInsertChild(container, action, kActionParameter, 2, 0, 4, words, nullptr);
    ResolvedQTEventSpec event{{container, action}, nullptr, {}};
    toolbox::quicktime::FireControllerAction(record->controller, mcActionExecuteOneActionForQTEvent, &event);
    QTDisposeAtomContainer(container);
    EXPECT_EQ(notes(), (std::vector<std::string>{"MESSAGE hello", "WIRE 258 two"}));

    // Another element's movie by name reaches FINDCONTROLLER (consumed); by id, nobody, with
    // the outputs cleared.
    Movie found = reinterpret_cast<Movie>(1);
    MovieController foundController = reinterpret_cast<MovieController>(1);
    unsigned char name[] = "\x01m";
    QTGetExternalMovieRecord byName{kTargetMovieName, name, 0, &found, &foundController};
    EXPECT_TRUE(
        toolbox::quicktime::FireControllerAction(record->controller, mcActionGetExternalMovie, &byName));
    EXPECT_EQ(notes(), std::vector<std::string>{"FIND"});
    found = reinterpret_cast<Movie>(1);
    QTGetExternalMovieRecord byID{kTargetMovieID, nullptr, 5, &found, &foundController};
    EXPECT_FALSE(
        toolbox::quicktime::FireControllerAction(record->controller, mcActionGetExternalMovie, &byID));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(foundController, nullptr);
    EXPECT_EQ(notes(), std::vector<std::string>{});
}

// ---- Clip and bounds ----

// Where the controller draws and through which clip, for the element's states.
TEST_F(MovieElement, ClipAndBoundsFollowTheElement) {
    World world(2 * kWidth, 2 * kHeight);
    makeStage(world);
    const std::string tone = MakeMovie(folder, "tone.mov", {"-map", "1", "-c:a", "aac"}, 1);
    struct Case {
        const char* name;
        std::string path;
        bool shown, clips;
        Rect bounds;              // the controller's
        std::vector<Rect> inside; // rectangles the clip must cover, and nothing else
    };
    const Rect box{20, 10, SInt16(20 + kHeight), SInt16(10 + kWidth)};
    const Case cases[] = {
        {"shown", movie, true, false, box, {box}},
        {"hidden", movie, false, false, Rect{0, 0, 0, 0}, {}},
        {"clipped to REGION", movie, true, true, box, {Rect{20, 10, 30, 30}}},
        {"sound only",
         tone,
         true,
         false,
         Rect{SInt16(20 + kHeight), 10, SInt16(36 + kHeight), SInt16(10 + kWidth)},
         {box}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeElement(kMovie, 10, 20, kWidth, kHeight);
        setField(roots[kMovie], Q_SHOWN, qel::makeBoolean(c.shown));
        setField(roots[kMovie], Q_CLIPS, qel::makeBoolean(c.clips));
        roots[kSpare] = regionObject(Rect{0, 0, 10, 20}); // element coordinates
        setField(roots[kMovie], Q_REGION, roots[kSpare]);
        openMovie(kMovie, c.path);
        ASSERT_EQ(send(kMovie, fx::Q_TRANSFORMDATA), 0);
        ControllerRecord* record = recordOf(kMovie);
        Rect bounds;
        MCGetControllerBoundsRect(record->controller, &bounds);
        EXPECT_TRUE(EqualRect(&bounds, &c.bounds))
            << bounds.left << "," << bounds.top << "," << bounds.right << "," << bounds.bottom;
        RgnHandle clip = static_cast<RgnHandle>(nullptr);
        ASSERT_EQ(
            run([&] {
                clip = static_cast<RgnHandle>(fqLookupHandle(
                    machine,
                    qel::fqGetField(machine, qel::fqGetField(machine, roots[kMovie], Q_CLIPREGION), Q_DATA)
                        .payload,
                    vessa::kRegionKind));
            }),
            0);
        RgnHandle expected = NewRgn();
        for (const Rect& r : c.inside) {
            RgnHandle part = NewRgn();
            RectRgn(part, &r);
            UnionRgn(expected, part, expected);
            DisposeRgn(part);
        }
        EXPECT_TRUE(EqualRgn(clip, expected));
        DisposeRgn(expected);
        ASSERT_EQ(send(kMovie, fx::Q_DELETEDATA), 0);
    }

    // Layered, the controller stays in the offscreen after the update and each idle asks the
    // stage to compose the element; otherwise it moves to the window.
    makeElement(kMovie, 10, 20, kWidth, kHeight, true);
    openMovie(kMovie, movie);
    ASSERT_EQ(send(kMovie, fx::Q_TRANSFORMDATA), 0);
    ASSERT_EQ(send(kMovie, fx::Q_UPDATEDDATA), 0);
    EXPECT_EQ(recordOf(kMovie)->flags & 0x14u, 0x04u);
    EXPECT_EQ(MCGetControllerPort(recordOf(kMovie)->controller), world.world);
    ASSERT_EQ(send(kMovie, fx::Q_IDLEDATA), 0);
    RgnHandle mask = nullptr;
    ASSERT_EQ(run([&] {
                  mask = static_cast<RgnHandle>(fqLookupHandle(
                      machine,
                      qel::fqGetField(machine, qel::fqGetField(machine, roots[kStage], Q_MASKREGION), Q_DATA)
                          .payload,
                      vessa::kRegionKind));
              }),
              0);
    Rect masked;
    GetRegionBounds(mask, &masked);
    EXPECT_TRUE(EqualRect(&masked, &box));
}

// ---- Loading ----

// A movie still arriving is not playable, without raising, until enough has come; a missing
// one raises its negative status.
TEST_F(MovieElement, MoviesStillLoadingAreNotPlayableYet) {
    World world(kWidth, kHeight);
    makeStage(world);
    const std::vector<unsigned char> bytes = FileBytes(movie);
    loopback_http::Server server(std::string(bytes.begin(), bytes.end()));
    server.bytesPerSecond = static_cast<long>(bytes.size()) * 2; // half a second
    makeElement(kMovie, 0, 0, kWidth, kHeight);
    ASSERT_EQ(send(kMovie, fx::Q_CREATEDATAWITHURL, {text(server.URL())}), 0);
    Value playable{};
    ASSERT_EQ(send(kMovie, fx::Q_ISPLAYABLE, {}, &playable), 0);
    EXPECT_EQ(playable, gqFalse);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (playable != gqTrue && std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(send(kMovie, fx::Q_ISPLAYABLE, {}, &playable), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(playable, gqTrue);

    makeElement(kSpare, 0, 0, kWidth, kHeight);
    ASSERT_EQ(send(kSpare, fx::Q_CREATEDATAWITHURL, {text(server.URL("/missing"))}), 0);
    int32_t code = 0;
    for (int turn = 0; turn < 4000 && code == 0; ++turn) {
        code = send(kSpare, fx::Q_ISPLAYABLE, {}, &playable);
        if (code == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(code, 0);
}

} // namespace filmix_movie_test
