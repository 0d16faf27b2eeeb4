// Loads Sonarium.dll from its own folder and drives the sound engine's Windows build:
// every Mavo_ export found by name and by its ordinal at one address, and rates set as
// 16.16 and read back. Exits with 0 when every step holds, else with the number of the
// step that failed.
#include <sonarium/mavo.h>

#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace {

// The exports with their ordinals: the names in alphabetical order.
const char* const kExports[] = {"Mavo_DeleteSoundChannel",
                                "Mavo_DoIdle",
                                "Mavo_FadeTo",
                                "Mavo_FreeUpUnusedMemory",
                                "Mavo_GetDuration",
                                "Mavo_GetRate",
                                "Mavo_GetTime",
                                "Mavo_GetVolume",
                                "Mavo_GetYourContext",
                                "Mavo_GoBy",
                                "Mavo_GoTo",
                                "Mavo_Info",
                                "Mavo_InitializeModule",
                                "Mavo_IsModuleInitialized",
                                "Mavo_Mixing",
                                "Mavo_NewSoundChannel",
                                "Mavo_Pause",
                                "Mavo_PushMediaDB",
                                "Mavo_PushURL",
                                "Mavo_RemoveURL",
                                "Mavo_RunTo",
                                "Mavo_SetAudioFormatHints",
                                "Mavo_SetCallBackFunctions",
                                "Mavo_SetLooping",
                                "Mavo_SetOpenOptions",
                                "Mavo_SetRate",
                                "Mavo_SetStreamingValues",
                                "Mavo_SetVolume",
                                "Mavo_SetYourContext",
                                "Mavo_Start",
                                "Mavo_Stop",
                                "Mavo_SupportURL",
                                "Mavo_TerminateModule"};

// Returns the step it was given, so main can print the failure and set the exit code in one return
// statement. What value holds depends on the caller: an ordinal, the engine's result code or the
// rate read back. It prints as 0 when the caller has no number to give.
int Fail(int step, const char* what, long value = 0) {
    std::printf("step %d failed: %s (%ld)\n", step, what, value);
    return step;
}

} // namespace

int main() {
    HMODULE library = LoadLibraryW(L"Sonarium.dll");
    if (library == nullptr) return Fail(1, "Sonarium.dll does not load");
    // Ordinals start at 1 and the table at 0, so ordinal 13 is checked against kExports[12],
    // "Mavo_InitializeModule". The bound has to match the table's length, and a name out of order
    // fails here.
    for (WORD ordinal = 1; ordinal <= 33; ++ordinal) {
        const char* name = kExports[ordinal - 1];
        const FARPROC byName = GetProcAddress(library, name);
        // MAKEINTRESOURCEA passes the ordinal in place of a name pointer. The null test comes
        // first because two failed lookups would both give null and compare equal.
        if (byName == nullptr || byName != GetProcAddress(library, MAKEINTRESOURCEA(ordinal)))
            return Fail(1, name, ordinal);
    }
    if (GetProcAddress(library, MAKEINTRESOURCEA(34)) != nullptr) return Fail(1, "an export beyond 33");
    // The wine test looks for this line and the ones printed below as one unbroken text, so a
    // change in wording or an extra line between them fails it.
    std::printf("33 exports resolve by name and ordinal to one address\n");

    if (const Mavo_Long result = Mavo_InitializeModule(); result != 0)
        return Fail(2, "Mavo_InitializeModule", result);
    Mavo_SoundChannel channel = 0;
    if (Mavo_NewSoundChannel(&channel) != 0) return Fail(2, "Mavo_NewSoundChannel");
    // In 16.16 a rate is its value times 65536: 0x18000 is 1.5 (98304), -0x8000 is -0.5 (-32768)
    // and -0x30000 is -3 (-196608). The negative ones show that the sign survives the round trip.
    for (const Mavo_Fixed rate : {Mavo_Fixed{0x18000}, Mavo_Fixed{-0x8000}, Mavo_Fixed{-0x30000}}) {
        // Zero is none of the rates tried, so a getter that reports success without writing here
        // still fails the comparison.
        Mavo_Fixed read = 0;
        if (Mavo_SetRate(channel, rate) != 0 || Mavo_GetRate(channel, &read) != 0 || read != rate)
            return Fail(3, "rate read back", read);
        std::printf("rate %ld read back\n", static_cast<long>(rate));
    }
    // The channel goes before the module that made it is terminated.
    Mavo_DeleteSoundChannel(channel);

    Mavo_TerminateModule();
    std::printf("sonarium ok\n");
    return 0;
}
