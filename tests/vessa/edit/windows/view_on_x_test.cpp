// The half of tests/editor/view_xvfb_check.cpp that runs in the harness: with
// OSTREL_VIEW_ON_X set (and OSTREL_DISPLAY=sdl), a window of 'DLOG' 300 shows view A
// painted black and waits, up to a minute, for a click to reach the view's CLICK. Without
// the variable there is no screen to look at and the test is skipped.

#include <cstdlib>

#include "window_fixture.h"

namespace harness {
namespace {

class EditOnX : public EditWindows {};

TEST_F(EditOnX, AViewDrawsOnTheScreenAndTakesAClick) {
    if (std::getenv("OSTREL_VIEW_ON_X") == nullptr) GTEST_SKIP() << "run by view_xvfb_check under xvfb-run";
    ASSERT_EQ(toolbox::display::CurrentBackend(), toolbox::display::BackendKind::Sdl);
    openWindow(0, "W", 1);
    send(Q_PAINTS, roots[1], {integer(0), integer(0), integer(200), integer(100)});
    bool clicked = false;
    for (int tries = 0; tries < 600 && !clicked; ++tries) {
        RunCurrentEventLoop(0.1);
        for (const std::string& note : notes())
            clicked = clicked || note.rfind("CLICK WA", 0) == 0;
    }
    Notes clicks;
    for (const std::string& note : notes())
        if (note.rfind("CLICK", 0) == 0) clicks.push_back(note);
    EXPECT_EQ(clicks, (Notes{"CLICK WA 100 50 1 false true"})) << "the click at (420, 180) of the screen";
}

} // namespace
} // namespace harness
