// The progress events that plug-ins' worker machines post to the main event queue: one
// event class and eight kinds. The application handler takes them; what the progress
// window makes of them belongs to the progress windows.
#pragma once

#include <toolbox/carbon_events.h>

namespace editor {

inline constexpr EventClass kProgressEventClass = 0x20000020;
enum : UInt32 {
    kProgressSetMax = 0x20000021,
    kProgressStep = 0x20000022,
    kProgressMoveBy = 0x20000023,
    kProgressMoveTo = 0x20000024,
    kProgressSetTitle = 0x20000025,
    kProgressSetHeader = 0x20000026,
    kProgressSetDescription = 0x20000027,
    kProgressErrorAlert = 0x20000028,
};

} // namespace editor
