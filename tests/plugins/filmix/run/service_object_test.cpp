// The QuickTime plug-in's playback build in the harness and its service object gQTStuff:
// loading, natives not built yet, the controller list, QuickTime entered and left, the
// stage's ports, and offscreen worlds made and deleted.

#include <toolbox/movies.h>
#include <toolbox/quicktime_preferences.h>

#include <string>

#include "filmix_support.h"
#include "scratch_folder.h"

namespace {

using namespace filmix_test;

class FilmixService : public FilmixTest {};

// The playback build's main object is its service object; the authoring-only natives are
// not among its messages (tests/plugins/filmix/edit/ tests the authoring build).
TEST_F(FilmixService, ThePlaybackBuildLoads) {
    ASSERT_TRUE(qel::isHeapObject(roots[7]));
    EXPECT_EQ(loadPlugin(kFilmix), roots[7]); // loaded once
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEOFFSCREEN, roots[7], {integer(-1), integer(-1)}), paramErr);
}

// Natives not built yet raise kRuntimeFailure; CREATETRACKS and CREATEWIRES
// answer NONE until the movie's tracks and wired actions are listed.
TEST_F(FilmixService, NativesNotBuiltYetRaise) {
    struct Case {
        uint16_t classId;
        uint16_t message;
        int32_t expected;
    };
    const Case cases[] = {
        {fx::Q_CQTMOVIE, fx::Q_GETVOLUME, qel::kRuntimeFailure},
        {fx::Q_CQTMOVIE, fx::Q_RUNTO, qel::kRuntimeFailure},
        {fx::Q_CQTPANORAMA, fx::Q_GETNODE, qel::kRuntimeFailure},
        {fx::Q_CQTURLARCHIVE, fx::Q_TERMINATEFILEREF, qel::kRuntimeFailure},
        {fx::Q_CQTMOVIE, fx::Q_CREATEWIRES, 0},
        {fx::Q_CQTMOVIE, fx::Q_CREATETRACKS, 0},
    };
    for (const Case& c : cases) {
        roots[0] = createIn(kFilmix, c.classId);
        EXPECT_EQ(sendIn(kFilmix, c.message, roots[0], {integer(1)}), c.expected) << c.message;
    }
}

// Numbers are handed out in order and never reused; dispatching reaches the element listed
// under the number, and every listed element gets EACHCONTROLLER's message.
TEST_F(FilmixService, ControllerListDispatchesByNumber) {
    for (int probe = 0; probe < 3; ++probe) {
        roots[probe] = create(Q_CCONTROLLERPROBE);
        setField(roots[probe], Q_TAG, integer(10 + probe));
    }
    Value first = sendFx(fx::Q_PUTCONTROLLER, roots[7], {roots[0]});
    Value second = sendFx(fx::Q_PUTCONTROLLER, roots[7], {roots[1]});
    ASSERT_EQ(first.tag, qel::kTagInteger);
    EXPECT_EQ(qel::integerOf(second), qel::integerOf(first) + 1);
    sendFx(fx::Q_REMOVECONTROLLER, roots[7], {first});
    Value third = sendFx(fx::Q_PUTCONTROLLER, roots[7], {roots[2]});
    EXPECT_EQ(qel::integerOf(third), qel::integerOf(second) + 1);

    Value answer{}, note{};
    ASSERT_EQ(run([&] {
                  fqFromMessage(machine, Q_ANSWER);
                  answer = machine->accumulator;
                  fqFromMessage(machine, Q_NOTE);
                  note = machine->accumulator;
              }),
              0);
    roots[3] = sendFx(fx::Q_DISPATCHCONTROLLER, roots[7], {second, answer, integer(4), integer(5)});
    EXPECT_EQ(elementsOfArray(roots[3]), (std::vector<Value>{integer(11), integer(4), integer(5)}));
    // A removed number and one never given reach nobody.
    EXPECT_EQ(sendFx(fx::Q_DISPATCHCONTROLLER, roots[7], {first, answer, integer(4), integer(5)}), gqVoid);
    EXPECT_EQ(sendFx(fx::Q_DISPATCHCONTROLLER, roots[7], {integer(999), answer, integer(4), integer(5)}),
              gqVoid);

    sendFx(fx::Q_EACHCONTROLLER, roots[7], {note, integer(8)});
    EXPECT_EQ(field(roots[0], Q_NOTES), gqVoid); // removed
    EXPECT_EQ(elementsOfArray(field(roots[1], Q_NOTES)), std::vector<Value>{integer(8)});
    EXPECT_EQ(elementsOfArray(field(roots[2], Q_NOTES)), std::vector<Value>{integer(8)});
    sendFx(fx::Q_REMOVECONTROLLER, roots[7], {second});
    sendFx(fx::Q_REMOVECONTROLLER, roots[7], {third});
}

// INITIALIZE enters the Movie Toolbox once and TERMINATE leaves it; a failing start is raised
// and leaves nothing entered. (Only this test initialises the playback build.)
TEST_F(FilmixService, QuickTimeIsEnteredAndLeft) {
    using toolbox::quicktime::MoviesEntryCount;
    // The start also starts the network scheme, which writes a QuickTime preference: into
    // a folder of the test's own.
    harness::ScratchFolder config;
    const char* savedConfig = getenv("XDG_CONFIG_HOME");
    const std::string saved = savedConfig != nullptr ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", config.root().c_str(), 1);
    const SInt32 before = MoviesEntryCount();
    toolbox::quicktime::SetEnterMoviesResult(memFullErr);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_INITIALIZE, roots[7], {}), memFullErr);
    toolbox::quicktime::SetEnterMoviesResult(noErr);
    EXPECT_EQ(MoviesEntryCount(), before);

    sendFx(fx::Q_INITIALIZE, roots[7]);
    EXPECT_EQ(MoviesEntryCount(), before + 1);
    // A start that fails after a good one leaves the good one entered.
    toolbox::quicktime::SetEnterMoviesResult(memFullErr);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_INITIALIZE, roots[7], {}), memFullErr);
    toolbox::quicktime::SetEnterMoviesResult(noErr);
    EXPECT_EQ(MoviesEntryCount(), before + 1);
    sendFx(fx::Q_TERMINATE, roots[7]);
    EXPECT_EQ(MoviesEntryCount(), before);
    // The bandwidth preference the scheme overrode reads as before: 0, there being none.
    QTAtomContainer stored = nullptr;
    ASSERT_EQ(GetQuickTimePreference(MakeFourCharCode("bwmg"), &stored), noErr);
    SInt32 size = 0;
    Ptr data = nullptr;
    const QTAtom atom = QTFindChildByID(stored, kParentAtomIsContainer, MakeFourCharCode("bwmg"), 1, nullptr);
    EXPECT_EQ(QTGetAtomDataPtr(stored, atom, &size, &data), noErr);
    EXPECT_EQ(size == 2 ? data[0] : -1, 0);
    QTDisposeAtomContainer(stored);
    if (savedConfig != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(FilmixService, RuntimePortsAreMirroredAndCleared) {
    roots[0] = create(Q_CRUNTIME);
    const Value offscreen = qel::makeValue(qel::kTagPointer, 77);
    setField(roots[0], Q_OFFSCREEN, offscreen);
    setField(roots[0], Q_ONSCREEN, integer(5)); // copied whatever it is
    EXPECT_EQ(sendFx(fx::Q_INITIALIZERUNTIME, roots[7], {roots[0]}), integer(5));
    EXPECT_EQ(field(roots[0], Q_QTOFFSCREEN), offscreen);
    EXPECT_EQ(field(roots[0], Q_QTONSCREEN), integer(5));
    sendFx(fx::Q_TERMINATERUNTIME, roots[7], {roots[0]});
    EXPECT_EQ(field(roots[0], Q_QTOFFSCREEN), gqVoid);
    EXPECT_EQ(field(roots[0], Q_QTONSCREEN), gqVoid);
    // The stage answers what the fields hold.
    setField(roots[0], Q_QTOFFSCREEN, offscreen);
    EXPECT_EQ(send(Q_GETQTOFFSCREEN, roots[0]), offscreen);
}

TEST_F(FilmixService, OffscreensAreMadeBlackAndDeletedOnce) {
    Value world = sendFx(fx::Q_CREATEOFFSCREEN, roots[7], {integer(30), integer(20)});
    ASSERT_EQ(world.tag, qel::kTagPointer);
    GWorldPtr made = nullptr;
    ASSERT_EQ(run([&] {
                  made = static_cast<GWorldPtr>(
                      fqLookupHandle(machine, world.payload, vessa::kGraphicsWorldKind));
              }),
              0);
    EXPECT_EQ(made->portRect.right, 30);
    EXPECT_EQ(made->portRect.bottom, 20);
    EXPECT_EQ(made->pixMap.pixelFormat, 0u); // the main device's format
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(pixelOf(made, x, y), 0xFF000000u) << x << "," << y;
    sendFx(fx::Q_DELETEOFFSCREEN, roots[7], {world});
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETEOFFSCREEN, roots[7], {world}), qel::kRuntimeFailure);
    // A null world is let be; an id of another kind or a wrong type is refused.
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETEOFFSCREEN, roots[7], {qel::makeValue(qel::kTagPointer, 0)}), 0);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETEOFFSCREEN, roots[7], {pointerBlock({1})}), qel::kRuntimeFailure);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_DELETEOFFSCREEN, roots[7], {integer(3)}), qel::kRuntimeFailure);
    // Empty bounds are QuickTime's to refuse.
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEOFFSCREEN, roots[7], {integer(0), integer(0)}), paramErr);
}

} // namespace
