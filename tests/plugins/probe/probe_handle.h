// What the harness registers in the handle table for the probe plug-in to read back.
#pragma once

#include <cstdint>

// The handle-table kind of a ProbeObject.
inline constexpr uint32_t kProbeHandleKind = 0x70726F62; // 'prob'

struct ProbeObject {
    int32_t number;
};
