// The player window's event handler, kind by kind: what each window event sends the window
// object and what the handler answers; size questions from the project's size with the
// strip added; clicks in the frame through the standard handler; the shaped mode's regions
// and hit test.

#include <toolbox/input_script.h>

#include "window_fixture.h"

namespace {

using namespace player_test;
using toolbox::events::InputScript;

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
    GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof dimensions, nullptr, &dimensions);
    ReleaseEvent(event);
    return dimensions;
}

// An event-loop timer ending the loop at a time of the script.
class LoopEnd {
  public:
    explicit LoopEnd(double seconds) {
        InstallEventLoopTimer(GetMainEventLoop(), seconds, 0, &LoopEnd::Fire, nullptr, &timer);
    }
    ~LoopEnd() { RemoveEventLoopTimer(timer); }
    LoopEnd(const LoopEnd&) = delete;
    LoopEnd& operator=(const LoopEnd&) = delete;

  private:
    static void Fire(EventLoopTimerRef, void*) { QuitApplicationEventLoop(); }
    EventLoopTimerRef timer = nullptr;
};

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
        {kEventWindowZoom, noErr, {"GOAWAY true"}, {}, {}},
        {kEventWindowDrawContent, noErr, {"DRAW 0 0 300 200"}, {}, {}},
        {kEventWindowActivated, noErr, {}, {"ACTIVATE true"}, {}},
        {kEventWindowDeactivated, noErr, {}, {"ACTIVATE false"}, {}},
        {kEventWindowBoundsChanging, eventNotHandledErr, {}, {}, {}},
        {kEventWindowBoundsChanged, eventNotHandledErr, {}, {}, {}},
        {kEventWindowConstrain, noErr, {}, {}, {}},
        {kEventWindowGetRegion, eventNotHandledErr, {}, {}, {}},
        {kEventWindowHitTest, eventNotHandledErr, {}, {}, {}},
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
    } cases[] = {{kEventWindowGetIdealSize, 300, 215}, {kEventWindowGetMaximumSize, 300, 215},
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
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"REPORTERROR " + std::to_string(qel::kRuntimeFailure)}));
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
    EXPECT_EQ(sendKind(window(), kEventWindowZoom), noErr);
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"REPORTERROR -43"}));
    EXPECT_EQ(machine->error, 0);
}

// Clicks in the frame reach the standard handler: the title bar drags (no ADJUST), the grow
// box resizes (ADJUST with the new size while growing), the close box sends GOAWAY false and
// the zoom box GOAWAY true when released inside.
TEST_F(WindowEvents, FrameClicks) {
    const Rect before = content(); // 300 × 215 centred below the menu bar
    ASSERT_EQ(before.left, 362);
    ASSERT_EQ(before.top, 274);
    InputScript script;
    script.PressMouse(0.1, At(450, 263))
        .MoveMouse(0.2, At(460, 273))
        .ReleaseMouse(0.3, At(460, 273)) // dragged by (10, 10): content at (372, 284)
        .PressMouse(0.4, At(665, 492))
        .MoveMouse(0.5, At(645, 482))
        .ReleaseMouse(0.6, At(645, 482)) // shrunk by (20, 10)
        .PressMouse(0.7, At(385, 270))
        .ReleaseMouse(0.8, At(385, 270)) // close box
        .PressMouse(0.9, At(428, 270))
        .ReleaseMouse(1.0, At(428, 270)) // zoom box
        .EndAt(2);
    LoopEnd end(1.5);
    RunApplicationEventLoop();
    const Rect after = content();
    EXPECT_EQ(after.left, 372);
    EXPECT_EQ(after.top, 284);
    EXPECT_EQ(after.right - after.left, 280);
    EXPECT_EQ(after.bottom - after.top, 205);
    std::vector<std::string> interesting;
    for (const std::string& note : takeNotes(0))
        if (note.rfind("ADJUST ", 0) == 0 || note.rfind("GOAWAY", 0) == 0) interesting.push_back(note);
    EXPECT_EQ(interesting, (std::vector<std::string>{"ADJUST 280 205", "GOAWAY false", "GOAWAY true"}));
    EXPECT_EQ(takeNotes(3), (std::vector<std::string>{"SENDQUIT"}));
}
