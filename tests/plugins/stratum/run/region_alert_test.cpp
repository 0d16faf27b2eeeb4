// The region-size alert of the playback build, bracketed by the application object.
#include "region_alert_case.h"

namespace {

using namespace stratum_test;

TEST_F(RegionAlert, ShownOnceBetweenTheApplicationsModalMessages) {
    installProbe(Q_GAPPLICATION);
    checkAlert();
}

} // namespace
