// The launcher's entry point: one pass of the launcher over the Win32 calls. The command line
// is not read: everything comes from the configuration beside the program.
#include "launcher.h"
#include "win32_platform.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    launcher::Win32Platform platform(instance);
    launcher::Launcher launcher(platform);
    return launcher.Run();
}
