// A Windows host of libqel.dll: runs the WinHost main module (WinHost.bundle beside the
// program) on the kernel loaded from KERNEL.qel beside the DLL; the module loads the
// plug-in WinPlug.dll from the program's folder. Its natives print the integers the
// compiled methods answer; the last one raises 77, which unwinds
// from libqel.dll through this program's native back into the kernel and ends the run.
// Prints one line a step and "run ended with N" with the run's error code; exits with 0
// when the run ended with 77.
#include <windows.h>

#include <cstdio>
#include <string>

#include "program_folder.h"

#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "winhost_stub.h"

using namespace qel;

QEL_NATIVE(cWinHostReport) {
    std::printf("answer %d\n", integerOf(fqArgument(machine, 1, kTagInteger)));
    std::fflush(stdout);
}

QEL_NATIVE(cWinHostRaise) {
    int32_t code = integerOf(fqArgument(machine, 1, kTagInteger));
    std::printf("raising %d\n", code);
    std::fflush(stdout);
    fqJump(machine, code);
}

int main(int argc, char** argv) {
    std::string bundle = programFolder() + "/WinHost.bundle";
    int32_t code = fqRunMain(1u << 20, 256u * 1024, 64u * 1024, 64u * 1024, 64u * 1024, "WinHost",
                             bundle.c_str(), qelMain, argc, argv);
    std::printf("run ended with %d\n", code);
    return code == 77 ? 0 : 1;
}
