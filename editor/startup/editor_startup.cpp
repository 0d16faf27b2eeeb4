// The authoring program's start-up and shut-down (editor_startup.h).
#include "editor_startup.h"

#include <toolbox/appearance.h>
#include <toolbox/bundles.h>
#include <toolbox/cursors.h>
#include <toolbox/gestalt.h>
#include <toolbox/launch_events.h>
#include <toolbox/memory.h>
#include <toolbox/menus.h>
#include <toolbox/movies.h>
#include <toolbox/navigation.h>
#include <toolbox/resources.h>

#include <cstdio>

#include "../application/application_handlers.h"
#include "errors/error_texts.h"
#include "host_run.h"
#include "qel/errors.h"
#include "splash/splash.h"

namespace editor {

namespace {

// The kernel's sizes, in bytes: a 4 MB first memory block, 256 KB further blocks, a 2 MB
// kernel heap, a 2 MB main machine heap and a 128 KB stack.
constexpr vessa::KernelSizes kEditorKernelSizes{0x400000, 0x40000, 0x200000, 0x200000, 0x20000};

// Gestalt's answer for selector when it answers and the answer is above newestRefused
// (compared as signed numbers).
bool versionAbove(OSType selector, int32_t newestRefused) {
    SInt32 version = 0;
    return Gestalt(selector, &version) == noErr && version > newestRefused;
}

// The checks before the kernel may run, in order: 0, or the first one's error.
int32_t checkSystem() {
    if (!versionAbove(gestaltSystemVersion, kNewestRefusedSystem)) return kSystemTooOld;
    if (!versionAbove(gestaltQuickTimeVersion, kNewestRefusedQuickTime)) return kQuickTimeTooOld;
    return vessa::splash::LoadSplash();
}

} // namespace

int32_t RunEditorKernel(const std::string& bundlePath) {
    return vessa::runModuleFromBundle(bundlePath, "EditVessa", kEditorKernelSizes);
}

int RunEditor(int argc, const char* const* argv, const KernelRun& runKernel) {
    const std::string bundle = MainBundlePath();
    const ResFileRefNum resources = vessa::OpenApplicationResources(bundle);
    for (int count = 0; count < 16; ++count)
        MoreMasters();
    InitCursor();
    RegisterAppearanceClient();
    EnterMovies();
    NavLoad();
    InitContextualMenus();

    int32_t result = checkSystem();
    if (result == 0) {
        vessa::splash::OpenSplash();
        // The command line's files become the first Apple Event, SIGTERM a quit.
        toolbox::events::PostLaunchEvent(argc, argv);
        toolbox::events::InstallTerminationHandler();
        result = bundle.empty() ? qel::kOutOfMemory : runKernel(bundle);
        RemoveApplicationHandlers();
        vessa::splash::CloseSplash();
    }
    // Also after a failed check: the picture loaded before a later check failed.
    vessa::splash::UnloadSplash();

    if (result != 0) {
        char text[512];
        vessa::GetErrorString(result, text, sizeof text);
        std::fprintf(stderr, "editor: %s [%d]\n", text, result);
    }
    vessa::ReportError(result);
    NavUnload();
    ExitMovies();
    UnregisterAppearanceClient();
    if (resources != kResFileNotOpened) CloseResFile(resources);
    // A failed run is a failure to the system too.
    return result == 0 ? 0 : 1;
}

} // namespace editor
