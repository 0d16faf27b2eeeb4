// The natives of the network scheme object.
// They are not built yet: each raises kRuntimeFailure, so a caller learns at once that the
// feature is missing instead of getting a silent answer.
#include "plugin_stub.h"
#include "service/not_yet_built.h"

NOT_YET_BUILT(oQTSchemeAccept)
NOT_YET_BUILT(oQTSchemeInitializeData)
NOT_YET_BUILT(oQTSchemeTerminateData)
