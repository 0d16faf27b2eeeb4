// The QuickTime plug-in's two builds in the harness and its service object gQTStuff:
// loading, natives not built yet, the controller list, QuickTime entered and left, the
// stage's ports, and offscreen worlds made and deleted.

#include <toolbox/movies.h>

#include "filmix_support.h"

namespace {

using namespace filmix_test;

class FilmixService : public FilmixTest {};

// Each build's main object is its service object, bound to its own module.
TEST_F(FilmixService, BothBuildsLoad) {
    roots[6] = loadPlugin(kEditFilmix);
    ASSERT_TRUE(qel::isHeapObject(roots[6]));
    ASSERT_TRUE(qel::isHeapObject(roots[7]));
    EXPECT_NE(roots[6], roots[7]);
    // A natives-only message of the authoring build: the playback build's object lacks it.
    const Value handle = qel::makeValue(qel::kTagHandle, 0);
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_CREATEOFFSCREEN, roots[7], {integer(-1), integer(-1)}), paramErr);
    EXPECT_EQ(sendIn(kEditFilmix, edit::Q_REGISTERCOMPONENT, roots[7], {gqVoid, gqVoid, handle}),
              qel::kRuntimeFailure);
}

// Natives of the parts not built yet raise kRuntimeFailure in both builds; the playback
// build's CREATEWIRES alone is whole already (it does nothing).
TEST_F(FilmixService, NativesNotBuiltYetRaise) {
    roots[6] = loadPlugin(kEditFilmix);
    struct Case {
        const char* module;
        uint16_t classId;
        uint16_t message;
        int32_t expected;
    };
    const Case cases[] = {
        {kRunFilmix, run::Q_CQTMOVIE, run::Q_GETDATAWIDTH, qel::kRuntimeFailure},
        {kRunFilmix, run::Q_CQTMOVIE, run::Q_ISPLAYING, qel::kRuntimeFailure},
        {kRunFilmix, run::Q_CQTPANORAMA, run::Q_GETNODE, qel::kRuntimeFailure},
        {kRunFilmix, run::Q_CQTMEMORYSTUFF, run::Q_QTDELETEDATA, qel::kRuntimeFailure},
        {kRunFilmix, run::Q_CQTURLARCHIVE, run::Q_TERMINATEFILEREF, qel::kRuntimeFailure},
        {kRunFilmix, run::Q_CQTMOVIE, run::Q_CREATEWIRES, 0},
        {kEditFilmix, edit::Q_CQTMOVIE, edit::Q_CREATEWIRES, qel::kRuntimeFailure},
        {kEditFilmix, edit::Q_CQTEFFECTPICKER, edit::Q_INITIALIZE, qel::kRuntimeFailure},
        {kEditFilmix, edit::Q_CQTARCHIVER, edit::Q_COUNTFILES, qel::kRuntimeFailure},
    };
    for (const Case& c : cases) {
        roots[0] = createIn(c.module, c.classId);
        EXPECT_EQ(sendIn(c.module, c.message, roots[0], {integer(1)}), c.expected)
            << c.module << " " << c.message;
    }
    // Named objects of later parts, and the authoring build's openers.
    Value scheme{}, opener{};
    ASSERT_EQ(runIn(kRunFilmix, [&] { scheme = qel::fqFetch(machine, run::Q_OQTSCHEME); }), 0);
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_TERMINATEDATA, scheme, {}), qel::kRuntimeFailure);
    ASSERT_EQ(runIn(kEditFilmix, [&] { opener = qel::fqFetch(machine, edit::Q_OQTIMAGEOPENER); }), 0);
    roots[0] = string("/tmp/picture.png");
    EXPECT_EQ(sendIn(kEditFilmix, edit::Q_VOTE, opener, {roots[0]}), qel::kRuntimeFailure);
}

// Numbers are handed out in order and never reused; dispatching reaches the element listed
// under the number, and every listed element gets EACHCONTROLLER's message.
TEST_F(FilmixService, ControllerListDispatchesByNumber) {
    for (int probe = 0; probe < 3; ++probe) {
        roots[probe] = create(Q_CCONTROLLERPROBE);
        setField(roots[probe], Q_TAG, integer(10 + probe));
    }
    Value first = sendRun(run::Q_PUTCONTROLLER, roots[7], {roots[0]});
    Value second = sendRun(run::Q_PUTCONTROLLER, roots[7], {roots[1]});
    ASSERT_EQ(first.tag, qel::kTagInteger);
    EXPECT_EQ(qel::integerOf(second), qel::integerOf(first) + 1);
    sendRun(run::Q_REMOVECONTROLLER, roots[7], {first});
    Value third = sendRun(run::Q_PUTCONTROLLER, roots[7], {roots[2]});
    EXPECT_EQ(qel::integerOf(third), qel::integerOf(second) + 1);

    Value answer{}, note{};
    ASSERT_EQ(run([&] {
                  fqFromMessage(machine, Q_ANSWER);
                  answer = machine->accumulator;
                  fqFromMessage(machine, Q_NOTE);
                  note = machine->accumulator;
              }),
              0);
    roots[3] = sendRun(run::Q_DISPATCHCONTROLLER, roots[7], {second, answer, integer(4), integer(5)});
    EXPECT_EQ(elementsOfArray(roots[3]), (std::vector<Value>{integer(11), integer(4), integer(5)}));
    // A removed number and one never given reach nobody.
    EXPECT_EQ(sendRun(run::Q_DISPATCHCONTROLLER, roots[7], {first, answer, integer(4), integer(5)}), gqVoid);
    EXPECT_EQ(sendRun(run::Q_DISPATCHCONTROLLER, roots[7], {integer(999), answer, integer(4), integer(5)}),
              gqVoid);

    sendRun(run::Q_EACHCONTROLLER, roots[7], {note, integer(8)});
    EXPECT_EQ(field(roots[0], Q_NOTES), gqVoid); // removed
    EXPECT_EQ(elementsOfArray(field(roots[1], Q_NOTES)), std::vector<Value>{integer(8)});
    EXPECT_EQ(elementsOfArray(field(roots[2], Q_NOTES)), std::vector<Value>{integer(8)});
    sendRun(run::Q_REMOVECONTROLLER, roots[7], {second});
    sendRun(run::Q_REMOVECONTROLLER, roots[7], {third});
}

// INITIALIZE enters the Movie Toolbox once and TERMINATE leaves it; a failing start is raised
// and leaves nothing entered. (Only these tests initialise the playback build, and none the
// authoring build, whose TERMINATE therefore does nothing.)
TEST_F(FilmixService, QuickTimeIsEnteredAndLeft) {
    using toolbox::quicktime::MoviesEntryCount;
    roots[6] = loadPlugin(kEditFilmix);
    const SInt32 before = MoviesEntryCount();
    EXPECT_EQ(sendIn(kEditFilmix, edit::Q_TERMINATE, roots[6], {}), 0);
    EXPECT_EQ(MoviesEntryCount(), before);

    toolbox::quicktime::SetEnterMoviesResult(memFullErr);
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_INITIALIZE, roots[7], {}), memFullErr);
    toolbox::quicktime::SetEnterMoviesResult(noErr);
    EXPECT_EQ(MoviesEntryCount(), before);

    sendRun(run::Q_INITIALIZE, roots[7]);
    EXPECT_EQ(MoviesEntryCount(), before + 1);
    // A start that fails after a good one leaves the good one entered.
    toolbox::quicktime::SetEnterMoviesResult(memFullErr);
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_INITIALIZE, roots[7], {}), memFullErr);
    toolbox::quicktime::SetEnterMoviesResult(noErr);
    EXPECT_EQ(MoviesEntryCount(), before + 1);
    sendRun(run::Q_TERMINATE, roots[7]);
    EXPECT_EQ(MoviesEntryCount(), before);
}

TEST_F(FilmixService, RuntimePortsAreMirroredAndCleared) {
    roots[0] = create(Q_CRUNTIME);
    const Value offscreen = qel::makeValue(qel::kTagPointer, 77);
    setField(roots[0], Q_OFFSCREEN, offscreen);
    setField(roots[0], Q_ONSCREEN, integer(5)); // copied whatever it is
    EXPECT_EQ(sendRun(run::Q_INITIALIZERUNTIME, roots[7], {roots[0]}), integer(5));
    EXPECT_EQ(field(roots[0], Q_QTOFFSCREEN), offscreen);
    EXPECT_EQ(field(roots[0], Q_QTONSCREEN), integer(5));
    sendRun(run::Q_TERMINATERUNTIME, roots[7], {roots[0]});
    EXPECT_EQ(field(roots[0], Q_QTOFFSCREEN), gqVoid);
    EXPECT_EQ(field(roots[0], Q_QTONSCREEN), gqVoid);
    // The stage answers what the fields hold.
    setField(roots[0], Q_QTOFFSCREEN, offscreen);
    EXPECT_EQ(send(Q_GETQTOFFSCREEN, roots[0]), offscreen);
}

TEST_F(FilmixService, OffscreensAreMadeBlackAndDeletedOnce) {
    Value world = sendRun(run::Q_CREATEOFFSCREEN, roots[7], {integer(30), integer(20)});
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
    sendRun(run::Q_DELETEOFFSCREEN, roots[7], {world});
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_DELETEOFFSCREEN, roots[7], {world}), qel::kRuntimeFailure);
    // A null world is let be; an id of another kind or a wrong type is refused.
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_DELETEOFFSCREEN, roots[7], {qel::makeValue(qel::kTagPointer, 0)}), 0);
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_DELETEOFFSCREEN, roots[7], {pointerBlock({1})}),
              qel::kRuntimeFailure);
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_DELETEOFFSCREEN, roots[7], {integer(3)}), qel::kRuntimeFailure);
    // Empty bounds are QuickTime's to refuse.
    EXPECT_EQ(sendIn(kRunFilmix, run::Q_CREATEOFFSCREEN, roots[7], {integer(0), integer(0)}), paramErr);
}

} // namespace
