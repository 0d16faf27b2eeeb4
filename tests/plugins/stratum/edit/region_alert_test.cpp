// The region-size alert of the authoring build, bracketed by the window list.
#include "../run/region_alert_case.h"

namespace {

using namespace stratum_test;

TEST_F(RegionAlert, ShownOnceBetweenTheWindowListsModalMessages) {
    installProbe(Q_GUIWINDOWLIST);
    checkAlert();
}

} // namespace
