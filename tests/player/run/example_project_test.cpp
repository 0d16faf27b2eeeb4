// The example project opened through gApplication's OPENFILE (the player's plug-ins
// loaded), as qel text and in the XML form: the same pixels either way, with its boxes in
// their colours and its pictures, text and table; halfway through its
// opening wipe only the revealed part shows the document; a copy in full-screen mode 0 shows
// the border in the project's foreground colour. The clock is the harness's manual clock,
// moved on by each step of the transition.

#include <toolbox/time_bases.h>

#include <filesystem>
#include <fstream>

#include "../full_screen_copy.h"
#include "window_fixture.h"

namespace {

using namespace player_test;

const std::filesystem::path kExamples = std::filesystem::path(OSTREL_SOURCE_FOLDER) / "examples";

constexpr uint32_t kBack = 0xFFF5EBD2;       // (245, 235, 210)
constexpr uint32_t kFore = 0xFF1E6E46;       // (30, 110, 70)
constexpr uint32_t kOpaque = 0xFFC82828;     // (200, 40, 40)
constexpr uint32_t kFrame = 0xFF8214AA;      // (130, 20, 170)
constexpr uint32_t kUnrevealed = 0xFFFFFFFF; // a new window's pixels

class ExampleProject : public PlayerWindowTest {
  protected:
    bool onScript() const override { return false; }
    void SetUp() override {
        PlayerWindowTest::SetUp();
        startPlugins();
        toolbox::quicktime::SetMoviesTaskHook([this](Movie, SInt32) {
            clock.AdvanceMicroseconds(1000000 / 60);
            if (onStep) onStep();
        });
    }
    void TearDown() override {
        EXPECT_EQ(raised(Q_CLOSEPROJECT, roots[0]), 0);
        toolbox::quicktime::SetMoviesTaskHook({});
        PlayerWindowTest::TearDown();
    }
    // OPENFILE(path), then the update the window's showing asks for (which runs the wipe).
    void open(const std::filesystem::path& path) {
        ASSERT_EQ(raised(Q_OPENFILE, roots[3], {string(path.string())}), 0) << path;
        ASSERT_EQ(raised(Q_UPDATE, roots[0]), 0);
    }
    std::vector<uint32_t> shown(SInt16& width, SInt16& height) { return presented(width, height); }
    std::function<void()> onStep;
};

// Columns of row v showing colour, and whether they are one run from the left or right edge.
struct ColourRun {
    int count = 0;
    bool fromLeft = false, fromRight = false;
};
ColourRun runOf(const std::vector<uint32_t>& pixels, int width, int v, uint32_t colour) {
    ColourRun run;
    std::vector<bool> matches;
    for (int h = 0; h < width; ++h)
        matches.push_back(pixels[std::size_t(v) * width + h] == colour);
    for (bool m : matches)
        run.count += m;
    int left = 0, right = 0;
    while (left < width && matches[left])
        ++left;
    while (right < width && matches[width - 1 - right])
        ++right;
    run.fromLeft = left == run.count;
    run.fromRight = right == run.count;
    return run;
}

} // namespace

TEST_F(ExampleProject, SamePixelsFromBothForms) {
    SInt16 width = 0, height = 0;
    open(kExamples / "Show.qp");
    std::vector<uint32_t> fromQel = shown(width, height);
    EXPECT_TRUE(takeNotes(3).empty()) << "every element opened";
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 495);
    const struct {
        const char* what;
        int h, v;
        uint32_t colour;
    } points[] = {
        {"background", 10, 10, kBack},
        {"opaque box", 100, 100, kOpaque},
        {"frame", 165, 300, kFrame},
        {"inside the frame", 300, 340, kBack},
        {"below the document", 320, 470, kBack},
        {"the still picture's first quarter", 155, 85, 0xFF1F77B4},
        {"the layered picture's ground", 425, 85, 0xFFF2D024},
        {"its bar", 500, 130, 0xFF2050C8},
    };
    for (const auto& p : points)
        EXPECT_EQ(fromQel.at(std::size_t(p.v) * width + p.h), p.colour) << p.what;
    const uint32_t gradientLeft = fromQel.at(100 * width + 341),
                   gradientRight = fromQel.at(100 * width + 598);
    EXPECT_NE(gradientLeft, gradientRight) << "the gradient runs across its box";
    EXPECT_GT(gradientLeft & 0xFF, gradientRight & 0xFF) << "from blue";
    EXPECT_GT((gradientRight >> 16) & 0xFF, (gradientLeft >> 16) & 0xFF) << "to yellow";

    open(kExamples / "Show.xp");
    EXPECT_EQ(shown(width, height), fromQel);
}

TEST_F(ExampleProject, HalfwayThroughTheWipe) {
    std::vector<uint32_t> halfway;
    UInt64 start = 0;
    onStep = [&] {
        if (start == 0) start = clock.NowMicroseconds();
        if (halfway.empty() && clock.NowMicroseconds() - start >= 500000) {
            SInt16 w = 0, h = 0;
            halfway = presented(w, h);
        }
    };
    SInt16 width = 0, height = 0;
    open(kExamples / "Show.qp");
    ASSERT_FALSE(halfway.empty());
    const ColourRun revealed = runOf(halfway, 640, 10, kBack);
    EXPECT_NEAR(revealed.count, 320, 40);
    EXPECT_TRUE(revealed.fromLeft || revealed.fromRight) << "one part, from an edge";
    EXPECT_EQ(runOf(halfway, 640, 10, kUnrevealed).count, 640 - revealed.count);
    std::vector<uint32_t> done = shown(width, height);
    EXPECT_EQ(runOf(done, 640, 10, kBack).count, 640);
}

TEST_F(ExampleProject, FullScreenCopyShowsTheBorder) {
    const std::filesystem::path path = player_test::FullScreenCopy(kExamples / "Show.qp", "Show");
    ASSERT_FALSE(path.empty());
    open(path);
    std::filesystem::remove(path);
    SInt16 width = 0, height = 0;
    std::vector<uint32_t> pixels = shown(width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 783);
    EXPECT_EQ(pixels.at(5 * width + 5), kFore) << "the border";
    EXPECT_EQ(pixels.at((144 + 10) * width + 192 + 10), kBack) << "the project area at (192, 144)";
    EXPECT_EQ(pixels.at((144 + 100) * width + 192 + 100), kOpaque);
}

// A file that is not a project, or not there, is refused with a code and changes nothing.
TEST_F(ExampleProject, BadFilesAreRefused) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path notProject = folder / ("NotAProject-" + std::to_string(getpid()) + ".qp");
    std::ofstream(notProject) << "module is NotAProject end;\nobject NotAProject is cRegion with end;\n";
    const std::filesystem::path broken = folder / ("Broken-" + std::to_string(getpid()) + ".xp");
    std::ofstream(broken)
        << "<?xml version=\"1.0\"?><qel><module is=\"Broken\"/><object is=\"Broken\"><record";
    const std::filesystem::path missing = folder / "no such project here.xp";
    for (const auto& path : {notProject, broken, missing}) {
        SCOPED_TRACE(path.string());
        EXPECT_NE(raised(Q_OPENFILE, roots[3], {string(path.string())}), 0);
        EXPECT_EQ(field(roots[1], Q_DOCUMENT).tag, qel::kTagNone);
    }
    std::filesystem::remove(notProject);
    std::filesystem::remove(broken);
}
