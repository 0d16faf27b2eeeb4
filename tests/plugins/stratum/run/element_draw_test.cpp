// End to end: a layered Photoshop file made by convert, loaded by CREATE and drawn by the
// element's own DRAW onto a white stage, shows what convert's flattening of its layers onto
// white shows, within 2 levels per channel (the two round alpha differently).
#include <cstdlib>
#include <sstream>

#include "../../../toolbox/quicktime/photoshop_fixtures.h"
#include "scratch_folder.h"
#include "stratum_support.h"

namespace {

using namespace stratum_test;

class ElementDraw : public StratumTest {};

TEST_F(ElementDraw, DrawShowsConvertsFlatteningOntoWhite) {
    harness::ScratchFolder folder;
    for (bool packBits : {true, false}) {
        SCOPED_TRACE(packBits ? "RLE" : "raw");
        const std::string path = photoshop_test::MakeConvertPSD(folder.root(), false, packBits);
        const photoshop_test::Bytes file = photoshop_test::ReadFile(path);
        ASSERT_FALSE(file.empty()) << "convert made no file";
        const std::string flat = photoshop_test::CommandOutput(
            {"convert", path + "[0]", "-alpha", "off", "-fill", "white", "-colorize", "100", path + "[1--1]",
             "-background", "white", "-flatten", "-depth", "8", "rgba:-"});
        ASSERT_EQ(flat.size(), 40u * 30u * 4u);

        GWorldPtr stage = worldOf(Picture{40, 30, std::vector<std::uint32_t>(40 * 30, 0xFFFFFFFFu)});
        makeStage(stage);
        Value answer{};
        ASSERT_EQ(createVariant(3, file, false, &answer), 0);
        ASSERT_EQ(answer.payload, 1u);
        RgnHandle clip = NewRgn();
        SetRectRgn(clip, 0, 0, 40, 30);
        roots[2] = regionObject(clip);
        roots[1] = createSt(st::Q_CIMAGELAYER);
        setField(roots[1], Q_RUNTIME, roots[0]);
        setField(roots[1], Q_CLIPREGION, roots[2]);
        setField(roots[1], Q_X, integer(0));
        setField(roots[1], Q_Y, integer(0));
        setFieldSt(roots[1], st::Q_VARIANT, roots[3]);
        ASSERT_EQ(sendSt(st::Q_DRAW, roots[1], {integer(0), integer(0), integer(40), integer(30)}), 0);

        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint32_t got = pixelOf(stage, x, y);
                for (int channel = 0; channel < 3; ++channel) {
                    const int mine = int(got >> (16 - 8 * channel) & 0xFF);
                    const int theirs =
                        int(static_cast<unsigned char>(flat[std::size_t(y * 40 + x) * 4 + channel]));
                    worst = std::max(worst, std::abs(mine - theirs));
                }
            }
        EXPECT_LE(worst, 2);
        // Something was drawn: the square's lime shows.
        EXPECT_EQ(pixelOf(stage, 25, 20) & 0xFFFFFF, 0x00FF00u);
    }
}

} // namespace
