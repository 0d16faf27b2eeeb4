// The playback build's pixel transitions: UPDATESAFE returns at once for every input,
// drawing and raising nothing, and UPDATE answers NONE, so the stage shows the picture
// itself.
#include <toolbox/time_bases.h>

#include "filmix_support.h"

namespace {

using namespace filmix_test;

class PlaybackPixelTransition : public FilmixTest {};

// The sweep is 4 classes by 3 durations by 3 stages by 2 messages, 72 rounds less the 9 skipped
// for CPIXELTRANSITIONOP with UPDATE, so 63 sends on fresh objects.
TEST_F(PlaybackPixelTransition, ReturnsAtOnceForEveryInput) {
    int moviesTasks = 0;
    // The hook holds a reference to the local count, so it must be cleared before this test
    // returns.
    toolbox::quicktime::SetMoviesTaskHook([&](Movie, SInt32) { ++moviesTasks; });
    GWorldPtr offscreen = newWorld(32, 16, 0xFFFF0000);
    makeStage(offscreen);
    const uint16_t classes[] = {fx::Q_CDISSOLVETRANSITIONOP, fx::Q_CHORIZONTALBLINDTRANSITIONOP,
                                fx::Q_CVERTICALBLINDTRANSITIONOP, fx::Q_CPIXELTRANSITIONOP};
    // Stage 0 is read from roots[0] again at each send, not from this copy, which was taken before
    // the loop creates its objects.
    const Value stages[] = {roots[0], gqVoid, integer(7)};
    for (uint16_t classId : classes)
        for (Value duration : {integer(16), integer(0), gqVoid})
            for (int stage = 0; stage < 3; ++stage)
                for (uint16_t message : {fx::Q_UPDATESAFE, fx::Q_UPDATE}) {
                    if (classId == fx::Q_CPIXELTRANSITIONOP && message == fx::Q_UPDATE) continue; // no GETID
                    roots[2] = createIn(kFilmix, classId);
                    setFieldFx(roots[2], fx::Q_DURATION, duration);
                    setFieldFx(roots[2], fx::Q_TIMESCALE, integer(1));
                    // Starts as a value neither message should give, so gqVoid below can only have
                    // come from the send.
                    Value answer = gqTrue;
                    EXPECT_EQ(sendIn(kFilmix, message, roots[2],
                                     {stage == 0 ? roots[0] : stages[stage], integer(0), integer(0),
                                      integer(32), integer(16)},
                                     &answer),
                              0);
                    EXPECT_EQ(answer, gqVoid);
                }
    toolbox::quicktime::SetMoviesTaskHook({});
    EXPECT_EQ(moviesTasks, 0);
}

} // namespace
