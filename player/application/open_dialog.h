// The open dialog's object filter: which items DOOPEN's dialog shows.
#pragma once

#include <toolbox/navigation.h>

namespace player {

// Shows items that are not file references, folders, and files FilterExtension takes; an
// item whose reference or path cannot be had is shown too.
Boolean NavFilterProc(AEDesc* item, void* info, void* userData, NavFilterModes mode);

} // namespace player
