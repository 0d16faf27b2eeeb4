// The natives of drag and drop receiving (cMW_Drop) hold their selectors but are not built
// yet: each raises kRuntimeFailure, so qel code never takes a silent no-op for success.
#include "native/native_frame.h"
#include "plugin_stub.h"

MERROW_NOT_YET_BUILT(Drop_InitializeAUX)
MERROW_NOT_YET_BUILT(Drop_TerminateAUX)
