// The platform services the sound engine imports from Platcore.dll, by name: the only
// OS_ functions Sonarium.dll may import, and those a test host checks Platcore.dll for.
#pragma once

inline constexpr const char* kEnginePlatformServices[] = {
    "OS_Block_AllocateClear",  "OS_Block_Free",       "OS_Debug_ReportError", "OS_Handle_Allocate",
    "OS_Handle_Free",          "OS_Handle_Lock",      "OS_Handle_Resize",     "OS_Handle_Unlock",
    "OS_Kernel_Initialize",    "OS_Kernel_Terminate", "OS_Memory_memcpy",     "OS_Memory_strcpy",
    "OS_Memory_strlen",        "OS_Time_Allocate",    "OS_Time_Free",         "OS_Time_GetAsTimeValue",
    "OS_Time_SetAsLoHi",       "OS_Timer_Allocate",   "OS_Timer_Finished",    "OS_Timer_Free",
    "OS_Timer_GetAsTimeValue", "OS_Timer_GoTo",       "OS_Timer_Running",     "OS_Timer_SetAsTimeValue",
    "OS_Timer_SetDuration",    "OS_Timer_SetRate",
};
