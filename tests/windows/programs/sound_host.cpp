// A Windows host of libqel.dll and the sound plug-in: runs the test module RunVessa
// (RunVessa.bundle beside the program), which loads RunChime.dll from the program's
// folder and plays each sound file (a path, or a URL) named on the command line through a
// sound element.
// Its natives print lines, sleep, and hand the module its arguments and a graphics world
// for the stage. Exits with the run's error code (0 when the program ran to its end).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "program_folder.h"

#include "qel/handles.h"
#include "qel/kernel.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "runvessa_stub.h"

using namespace qel;

namespace {

int gArgumentCount = 0;
char** gArguments = nullptr;

// The graphics world the stage hands the engine: the Windows engine only saves and
// restores it as the current port around its movie calls, never drawing into it.
char gWorld;
constexpr uint32_t kGraphicsWorldKind = 0x67776C64; // 'gwld'

} // namespace

QEL_NATIVE(cSoundHostPrint) {
    char text[1024];
    machine->accumulator = fqArgument(machine, 1, kTagObject);
    fqToCString(machine, text, sizeof text);
    std::printf("%s\n", text);
    std::fflush(stdout);
}

QEL_NATIVE(cSoundHostSleep) {
    Sleep(static_cast<DWORD>(integerOf(fqArgument(machine, 1, kTagInteger))));
}

QEL_NATIVE(cSoundHostArgumentCount) {
    fqAnswer(machine, makeInteger(gArgumentCount - 1));
}

QEL_NATIVE(cSoundHostArgument) {
    const int32_t index = integerOf(fqArgument(machine, 1, kTagInteger));
    if (index < 1 || index >= gArgumentCount) fqJump(machine, kRuntimeFailure);
    fqFromCString(machine, gArguments[index]);
    fqAnswer(machine, machine->accumulator);
}

QEL_NATIVE(cSoundHostIsLocalFile) {
    const int32_t index = integerOf(fqArgument(machine, 1, kTagInteger));
    if (index < 1 || index >= gArgumentCount) fqJump(machine, kRuntimeFailure);
    fqAnswer(machine, makeBoolean(std::strstr(gArguments[index], "://") == nullptr));
}

QEL_NATIVE(cSoundHostWorld) {
    static uint32_t world = fqRegisterHandle(machine, kGraphicsWorldKind, &gWorld);
    fqAnswer(machine, makeValue(kTagPointer, world));
}

int main(int argc, char** argv) {
    gArgumentCount = argc;
    gArguments = argv;
    std::string bundle = programFolder() + "/RunVessa.bundle";
    int32_t code = fqRunMain(4u << 20, 256u * 1024, 64u * 1024, 64u * 1024, 64u * 1024, "RunVessa",
                             bundle.c_str(), qelMain, argc, argv);
    std::printf("run ended with %d\n", code);
    return code;
}
