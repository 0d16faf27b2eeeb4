// Loads Platcore.dll from its own folder, as the sound engine's DLL does, and drives the
// OS_ functions the engine imports through the addresses GetProcAddress answers: module
// start-up, a zeroed block, a time value, a timer that runs for 200 ms and finishes.
// Prints one line a step and exits with 0 when every step holds, else with the number of
// the step that failed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine_platform_services.h"

namespace {

using Pointer = void*;
using Time = void*;
using Timer = void*;

// Set once at the top of main, before the first lookup, and kept until the process ends, since the
// addresses Find returns point into the loaded module.
HMODULE gLibrary = nullptr;

// The caller supplies the signature and nothing checks it against the DLL, so a wrong one compiles
// and fails only in the call. The step through void* avoids a direct cast between unlike function
// pointer types, which some compilers warn about.
template <typename Function> Function Find(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(gLibrary, name)));
}

// Returns the step so that main can report and leave in one statement; steps start at 1 because 0
// means success.
int Fail(int step, const char* what) {
    std::printf("step %d failed: %s\n", step, what);
    return step;
}

} // namespace

int main() {
    gLibrary = LoadLibraryW(L"Platcore.dll");
    if (gLibrary == nullptr) return Fail(1, "Platcore.dll does not load");
    // Find's results are called below without a null check, which holds only while each name used
    // there is also in this table.
    for (const char* name : kEnginePlatformServices)
        if (GetProcAddress(gLibrary, name) == nullptr) return Fail(2, name);
    // The count is plain text and must be changed along with the table.
    std::printf("the engine's 26 imports resolve\n");

    if (Find<long (*)()>("OS_Kernel_Initialize")() != 0) return Fail(3, "OS_Kernel_Initialize");

    auto* block = static_cast<unsigned char*>(
        Find<Pointer (*)(std::size_t, std::uint32_t)>("OS_Block_AllocateClear")(4096, 0));
    if (block == nullptr) return Fail(4, "OS_Block_AllocateClear");
    // Must come before the copy below, which overwrites the first bytes.
    for (int index = 0; index < 4096; ++index)
        if (block[index] != 0) return Fail(4, "a block starts zeroed");
    const unsigned char text[] = "Sonarium";
    Find<unsigned char* (*)(unsigned char*, const unsigned char*)>("OS_Memory_strcpy")(block, text);
    if (Find<std::size_t (*)(const unsigned char*)>("OS_Memory_strlen")(block) != 8)
        return Fail(4, "OS_Memory_strlen");
    Find<void (*)(Pointer)>("OS_Block_Free")(block);
    std::printf("block zeroed, text copied, length 8\n");

    Time duration = nullptr;
    if (Find<long (*)(Time*)>("OS_Time_Allocate")(&duration) != 0) return Fail(5, "OS_Time_Allocate");
    // 200 units at 1000 a second, high word 0. Read back at 600 a second that is 200 * 600 / 1000
    // = 120, exact in a double, so the check needs no tolerance.
    Find<long (*)(Time, std::uint32_t, std::uint32_t, std::int32_t)>("OS_Time_SetAsLoHi")(duration, 1000, 200,
                                                                                          0);
    if (Find<double (*)(Time, std::uint32_t)>("OS_Time_GetAsTimeValue")(duration, 600) != 120.0)
        return Fail(5, "200 ms is 120 units of 1/600 s");
    std::printf("time 200/1000 s reads 120/600 s\n");

    Timer timer = nullptr;
    if (Find<long (*)(Timer*)>("OS_Timer_Allocate")(&timer) != 0) return Fail(6, "OS_Timer_Allocate");
    if (Find<long (*)(Timer, Time)>("OS_Timer_SetDuration")(timer, duration) != 0)
        return Fail(6, "SetDuration");
    // No separate start call follows: the timer is expected to run once its rate is 1.
    if (Find<long (*)(Timer, float)>("OS_Timer_SetRate")(timer, 1.0f) != 0) return Fail(6, "SetRate");
    auto running = Find<long (*)(Timer)>("OS_Timer_Running");
    auto finished = Find<long (*)(Timer)>("OS_Timer_Finished");
    if (running(timer) != 1 || finished(timer) != 0) return Fail(6, "a started timer runs");
    // Twice the duration, so a late wake-up does no harm and a clock that ran past its end would
    // read about 400, outside the range accepted below.
    Sleep(400);
    const double reached = Find<double (*)(Timer, std::uint32_t)>("OS_Timer_GetAsTimeValue")(timer, 1000);
    if (finished(timer) != 1) return Fail(7, "the timer finishes after its duration");
    if (reached < 199.0 || reached > 201.0) return Fail(7, "a finished timer stands at its end");
    std::printf("timer ran 200 ms and finished\n");

    // The timer goes before the duration it was given, and both before the kernel is terminated.
    Find<long (*)(Timer)>("OS_Timer_Free")(timer);
    Find<long (*)(Time)>("OS_Time_Free")(duration);
    if (Find<long (*)()>("OS_Kernel_Terminate")() != 0) return Fail(8, "OS_Kernel_Terminate");
    std::printf("platcore ok\n");
    return 0;
}
