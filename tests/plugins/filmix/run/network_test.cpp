// The network scheme and its downloads in the playback build (the cases: network_cases.h).
#include "network_cases.h"
