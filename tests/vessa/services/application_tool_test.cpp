// The application tool's tick clock through real sends, and what a send with a slot of the
// wrong kind does.

#include "harness.h"
#include "host_stub.h"

namespace {

using harness::HarnessTest;
using qel::Value;

class ApplicationTool : public HarnessTest {};

TEST_F(ApplicationTool, TickTimeIsTheToolboxClockInTicks) {
    for (uint32_t ticks : {0u, 1u, 59u, 3600u}) {
        clock.AdvanceTicks(ticks);
        Value answer{};
        EXPECT_EQ(run([&] {
                      Value tool = qel::fqCreate(machine, Q_CAPPLICATIONTOOL);
                      answer = qel::fqSend(machine, Q_GETTICKTIME, tool);
                  }),
                  0);
        EXPECT_EQ(answer.tag, qel::kTagInteger);
        EXPECT_EQ(static_cast<uint32_t>(qel::integerOf(answer)), TickCount());
    }
    EXPECT_EQ(TickCount(), 3660u);
}

// A Q_ slot that holds a class where a message belongs (and the reverse) is refused.
TEST_F(ApplicationTool, SlotsOfTheWrongKindRaiseRuntimeFailure) {
    EXPECT_EQ(run([&] {
                  Value tool = qel::fqCreate(machine, Q_CAPPLICATIONTOOL);
                  qel::fqSend(machine, Q_CAPPLICATIONTOOL, tool);
              }),
              qel::kRuntimeFailure);
    EXPECT_EQ(run([&] { qel::fqCreate(machine, Q_GETTICKTIME); }), qel::kRuntimeFailure);
    // The frame is usable again after each raise.
    EXPECT_EQ(run([&] { qel::fqSend(machine, Q_GETTICKTIME, qel::fqCreate(machine, Q_CAPPLICATIONTOOL)); }),
              0);
}

} // namespace
