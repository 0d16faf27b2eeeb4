// A stage ready for region transitions: the offscreen painted red (the new picture), the
// window in the sentinel colour, and a cTestTransitionOp of any shape in roots[5].
#pragma once

#include "../stage/stage_fixture.h"

namespace transitions_test {

using namespace stage_test;

class TransitionTest : public StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        fillOffscreen(kRed);
    }
    // A cTestTransitionOp of the shape id in roots[5], d units of scale a second long.
    void makeTransition(int32_t shape, int32_t duration, int32_t scale) {
        roots[5] = create(Q_CTESTTRANSITIONOP);
        setField(roots[5], Q_SHAPE, integer(shape));
        setField(roots[5], Q_DURATION, integer(duration));
        setField(roots[5], Q_TIMESCALE, integer(scale));
    }
    // UPDATESAFE(stage, r) sent to the transition in roots[5]; the code it raised, if any.
    std::optional<int32_t> runTransition(const Rect& r) {
        return codeRaisedBy(Q_UPDATESAFE, roots[5],
                            {roots[0], integer(r.left), integer(r.top), integer(r.right - r.left),
                             integer(r.bottom - r.top)});
    }
};

} // namespace transitions_test
