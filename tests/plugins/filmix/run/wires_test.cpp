// CREATEWIRES in the playback build: the movies whose wires the authoring build lists (and
// those it refuses) report nothing and raise nothing, and CREATECONTROLLER opens them all.
#include "wire_movies.h"

namespace {

using namespace wire_movies;

class PlaybackWires : public WireMovieTest {};

TEST_F(PlaybackWires, NothingIsReportedOrRefused) {
    Container number;
    number.NumberAction({}, 7, "seven");
    number.MessageAction({}, "hi");
    Bytes compressedFlash = FlashFile({DoAction({Action(0xAA, number.bytes())})});
    compressedFlash[0] = 'C';
    const std::vector<std::vector<WireTrack>> movies = {
        {{SpriteMediaType, {Sprite(number)}}},
        {{SpriteMediaType, {Compressed(number.bytes())}}},
        {{FlashMediaType, {{FlashFile({DoAction({Action(0xAA, number.bytes())})})}}}},
        {{FlashMediaType, {{compressedFlash}}}},
    };
    for (const auto& tracks : movies) {
        ASSERT_EQ(openRecording(tracks), 0);
        EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEWIRES, roots[3], {}), 0);
        EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATECONTROLLER, roots[3], {}), 0);
        EXPECT_NE(fieldFx(roots[3], fx::Q_CONTROLLERDATA), gqVoid);
        EXPECT_EQ(field(roots[3], Q_NOTES), gqVoid);
        sendIn(kFilmix, fx::Q_DELETEDATA, roots[3], {});
    }
}

} // namespace
