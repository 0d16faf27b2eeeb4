// The player window's update: the border in the project's foreground colour (black without
// a project), DRAW with the visible part of the project area in local coordinates, the
// placard where the strip shows (active or inactive with the window's highlight, absent
// where the strip is not to be redrawn).

#include "window_fixture.h"

namespace {

using namespace player_test;

constexpr uint32_t kBorder = 0xFFC81E28; // the project's fore colour (200, 30, 40)
constexpr uint32_t kBack = 0xFF0A14FA;   // its back colour (10, 20, 250)
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kSentinel = 0xFF00FF00;
constexpr uint32_t kActiveFace = 0xFFDDDDDD, kInactiveFace = 0xFFEEEEEE, kActiveFrame = 0xFF888888;

// An update bracket over a part of the window (local coordinates) for a scope.
class ScopedUpdate {
  public:
    ScopedUpdate(WindowRef window, Rect part) : window_(window) {
        BeginUpdate(window_); // takes whatever was pending
        EndUpdate(window_);
        InvalWindowRect(window_, &part);
        BeginUpdate(window_);
    }
    ~ScopedUpdate() { EndUpdate(window_); }
    ScopedUpdate(const ScopedUpdate&) = delete;
    ScopedUpdate& operator=(const ScopedUpdate&) = delete;

  private:
    WindowRef window_;
};

// A 400 × 300 screen showing a 320 × 200 project full screen: the window is 400 × 315, the
// project area (40, 50)-(360, 250), the strip rows 300 to 314.
class WindowUpdate : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        useScreens({Rect{0, 0, 300, 400}}, 20);
        ProjectSetup setup;
        setup.width = 320;
        setup.height = 200;
        setProject(setup);
        ASSERT_EQ(changeDisplay(0), 0);
        takeNotes(0);
    }
    // The presented pixel at a point of the window's content.
    uint32_t pixel(int h, int v) {
        SInt16 width = 0, height = 0;
        std::vector<uint32_t> pixels = presented(width, height);
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 315);
        return pixels.at(std::size_t(v) * width + h);
    }
    // Paints the whole port in a colour and shows it.
    void paintWindow(uint32_t colour) {
        CGrafPtr port = GetWindowPort(window());
        GrafPtr saved = CurrentPort();
        SetPort(port);
        RgnHandle clip = NewRgn();
        GetClip(clip);
        Rect bounds;
        GetPortBounds(port, &bounds);
        ClipRect(&bounds);
        const RGBColor fill{UInt16((colour >> 16 & 0xFF) << 8), UInt16((colour >> 8 & 0xFF) << 8),
                            UInt16((colour & 0xFF) << 8)};
        RGBForeColor(&fill);
        PaintRect(&bounds);
        SetClip(clip);
        DisposeRgn(clip);
        SetPort(saved);
        QDFlushPortBuffer(port, nullptr);
    }
};

} // namespace

TEST_F(WindowUpdate, BorderProjectAreaAndPlacard) {
    ASSERT_EQ(raised(Q_UPDATE, roots[0]), 0);
    EXPECT_EQ(takeNotes(0), (std::vector<std::string>{"DRAW 0 0 320 200"}));
    struct Point2 {
        const char* what;
        int h, v;
        uint32_t colour;
    };
    const Point2 points[] = {
        {"border, top left", 0, 0, kBorder},
        {"border, left of the area", 39, 100, kBorder},
        {"border, below the area", 200, 250, kBorder},
        {"border, right", 399, 299, kBorder},
        {"area, top left", 40, 50, kBack},
        {"area, bottom right", 359, 249, kBack},
        {"strip frame", 0, 300, kActiveFrame},
        {"strip face", 200, 307, kActiveFace},
    };
    for (const Point2& p : points)
        EXPECT_EQ(pixel(p.h, p.v), p.colour) << p.what;
}

TEST_F(WindowUpdate, InactiveWindowDrawsAnInactivePlacard) {
    const Rect other{20, 20, 60, 60};
    WindowRef front = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &other, &front), noErr);
    ShowWindow(front);
    SelectWindow(front);
    ASSERT_FALSE(IsWindowHilited(window()));
    ASSERT_EQ(raised(Q_UPDATE, roots[0]), 0);
    EXPECT_EQ(pixel(200, 307), kInactiveFace);
    DisposeWindow(front);
}

TEST_F(WindowUpdate, WithoutAProjectTheBorderIsBlack) {
    setField(roots[1], Q_PROJECT, gqVoid);
    ASSERT_EQ(raised(Q_UPDATE, roots[0]), 0);
    EXPECT_EQ(pixel(10, 10), kBlack);
    EXPECT_EQ(pixel(40, 50), 0xFFFFFFFF) << "the stage's own default back colour";
}

// Inside an update bracket only what is to be redrawn is: a part of the project area gives
// DRAW that part (local coordinates), and the border and strip outside it keep their pixels.
TEST_F(WindowUpdate, OnlyTheInvalidPart) {
    paintWindow(kSentinel);
    const Rect part{10, 20, 60, 120}; // local: the area's (20, 10)-(120, 60)
    ScopedUpdate update(window(), part);
    ASSERT_EQ(raised(Q_UPDATE, roots[0]), 0);
    EXPECT_EQ(takeNotes(0), (std::vector<std::string>{"DRAW 20 10 100 50"}));
    EXPECT_EQ(pixel(60, 60), kBack);
    EXPECT_EQ(pixel(10, 10), kSentinel) << "the border was not redrawn";
    EXPECT_EQ(pixel(200, 307), kSentinel) << "no placard where the strip is not redrawn";
    EXPECT_EQ(pixel(300, 200), kSentinel) << "the area outside the part stays";
}
