// The natives of drag and drop receiving (cMW_Drop) hold their selectors but are not built
// yet: each raises kRuntimeFailure, so qel code never takes a silent no-op for success.
#include "native/native_frame.h"
#include "plugin_stub.h"

MERROW_NATIVE(Drop_InitializeAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
MERROW_NATIVE(Drop_TerminateAUX) {
    fqJump(machine, qel::kRuntimeFailure);
}
