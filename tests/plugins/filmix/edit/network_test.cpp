// The network scheme and its downloads in the authoring build (the cases: network_cases.h).
#include "../run/network_cases.h"
