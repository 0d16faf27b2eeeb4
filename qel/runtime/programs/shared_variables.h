// Shared variables inside the kernel.
#pragma once

#include "qel/futures.h"

namespace qel {

// Gives up every variable the machine owns (the end of a worker's run, the end of the
// main program); futures inside their values are resolved first, and a value whose
// futures cannot be resolved is given up as NONE.
void releaseOwnedVariables(Machine* machine);

} // namespace qel
