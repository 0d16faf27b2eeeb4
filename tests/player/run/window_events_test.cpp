// The player window's event handler, kind by kind: what each window event sends the window
// object and what the handler answers; size questions from the project's size with the
// strip added; failures reported.

#include <toolbox/input_script.h>

#include "window_fixture.h"

namespace {

using namespace player_test;

// Sends the window a new event of a kind, with a parameter set by prepare; answers the result.
OSStatus sendKind(WindowRef window, UInt32 kind, const std::function<void(EventRef)>& prepare = {}) {
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event), noErr);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    if (prepare) prepare(event);
    OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return result;
}

// The dimensions a size question answers, starting from (1, 2).
Point askDimensions(WindowRef window, UInt32 kind, OSStatus& result) {
    Point dimensions{2, 1};
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event), noErr);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof dimensions, &dimensions);
    result = SendEventToEventTarget(event, GetWindowEventTarget(window));
    GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof dimensions, nullptr,
                      &dimensions);
    ReleaseEvent(event);
    return dimensions;
}

class WindowEvents : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        ProjectSetup setup;
        setup.width = 300;
        setup.height = 200;
        setProject(setup);
        ASSERT_EQ(changeDisplay(-1), 0);
        takeNotes(0);
        takeNotes(1);
        takeNotes(3);
    }
};

} // namespace

// Every kind the handler asks for, sent on its own: its answer and what reached qel.
TEST_F(WindowEvents, EachKind) {
    struct Case {
        UInt32 kind;
        OSStatus answer;
        std::vector<std::string> window, stage, application;
    };
    const Case cases[] = {
        {kEventWindowClose, noErr, {"GOAWAY false"}, {}, {"SENDQUIT"}},
        {kEventWindowCloseAll, noErr, {"GOAWAY true"}, {}, {}},
        {kEventWindowDrawContent, noErr, {"DRAW 0 0 300 200"}, {}, {}},
        {kEventWindowActivated, noErr, {}, {"ACTIVATE true"}, {}},
        {kEventWindowDeactivated, noErr, {}, {"ACTIVATE false"}, {}},
        {kEventWindowBoundsChanging, eventNotHandledErr, {}, {}, {}},
        {kEventWindowBoundsChanged, eventNotHandledErr, {}, {}, {}},
        {kEventWindowConstrain, noErr, {}, {}, {}},
        {kEventWindowGetRegion, eventNotHandledErr, {}, {}, {}},
        {kEventWindowHitTest, noErr, {}, {}, {}}, // passed on: the standard handler's hit test answers
        {kEventWindowDrawFrame, eventNotHandledErr, {}, {}, {}},
        {kEventWindowDrawPart, eventNotHandledErr, {}, {}, {}},
        {kEventWindowPaint, eventNotHandledErr, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(sendKind(window(), c.kind), c.answer);
        EXPECT_EQ(takeNotes(0), c.window);
        EXPECT_EQ(takeNotes(1), c.stage);
        EXPECT_EQ(takeNotes(3), c.application);
    }
    EXPECT_TRUE(IsWindowVisible(window())) << "closing asks to quit and disposes of nothing";
}

// Ideal and maximum sizes are the project's, the minimum GETMIN...'s; the strip's 15 pixels
// are added to the height; an answer that is not an INTEGER is reported and leaves them.
TEST_F(WindowEvents, SizeQuestions) {
    const struct {
        UInt32 kind;
        SInt16 width, height;
    } cases[] = {{kEventWindowGetIdealSize, 300, 215},
                 {kEventWindowGetMaximumSize, 300, 215},
                 {kEventWindowGetMinimumSize, 128, 111}};
    for (const auto& c : cases) {
        OSStatus result = 0;
        Point dimensions = askDimensions(window(), c.kind, result);
        EXPECT_EQ(result, noErr) << c.kind;
        EXPECT_EQ(dimensions.h, c.width) << c.kind;
        EXPECT_EQ(dimensions.v, c.height) << c.kind;
    }
    setField(roots[2], Q_HEIGHT, string("tall"));
    OSStatus result = 0;
    Point dimensions = askDimensions(window(), kEventWindowGetMaximumSize, result);
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(dimensions.h, 1);
    EXPECT_EQ(dimensions.v, 2);
    EXPECT_EQ(takeNotes(3),
              (std::vector<std::string>{"REPORTERROR " + std::to_string(qel::kRuntimeFailure)}));
    setField(roots[2], Q_WIDTH, integer(0x10000 + 40));
    setField(roots[2], Q_HEIGHT, integer(-1));
    dimensions = askDimensions(window(), kEventWindowGetIdealSize, result);
    EXPECT_EQ(dimensions.h, 40) << "the low 16 bits";
    EXPECT_EQ(dimensions.v, 14);
}

// A failing message is reported and the handler answers as if it had worked.
TEST_F(WindowEvents, FailuresAreReported) {
    setField(roots[0], Q_FAILMESSAGE, string("GOAWAY"));
    setField(roots[0], Q_FAILCODE, integer(-43));
    EXPECT_EQ(sendKind(window(), kEventWindowCloseAll), noErr);
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"REPORTERROR -43"}));
    EXPECT_EQ(machine->error, 0);
}

// The zoom event is not the player's: the standard handler zooms the window to the ideal
// size its handler answers, and no GOAWAY reaches qel.
TEST_F(WindowEvents, ZoomGoesToTheStandardHandler) {
    EXPECT_EQ(sendKind(window(), kEventWindowZoom), noErr);
    EXPECT_EQ(takeNotes(0), std::vector<std::string>{});
    Rect content{};
    ASSERT_EQ(GetWindowBounds(window(), kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(content.bottom - content.top, 215);
}
