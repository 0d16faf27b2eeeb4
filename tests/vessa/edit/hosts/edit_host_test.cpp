// The authoring-side harness runs in a host named EditVessa with the authoring program's
// declarations, so the same host natives answer there through its own slots.

#include "harness.h"
#include "host_stub.h"

namespace {

using harness::HarnessTest;

class EditHost : public HarnessTest {};

TEST_F(EditHost, TheHostModuleIsTheAuthoringPrograms) {
    EXPECT_STREQ(gqModule->name, "EditVessa");
    qel::Value answer{};
    clock.AdvanceTicks(5);
    EXPECT_EQ(run([&] { answer = qel::fqSend(machine, Q_GETTICKTIME, qel::fqCreate(machine, Q_CAPPLICATIONTOOL)); }),
              0);
    EXPECT_EQ(answer, qel::makeInteger(static_cast<int32_t>(TickCount())));
}

} // namespace
