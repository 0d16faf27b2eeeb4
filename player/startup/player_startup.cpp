// The player's start-up and shut-down (player_startup.h).
#include "player_startup.h"

#include <toolbox/appearance.h>
#include <toolbox/bundles.h>
#include <toolbox/cursors.h>
#include <toolbox/files.h>
#include <toolbox/gestalt.h>
#include <toolbox/launch_events.h>
#include <toolbox/memory.h>
#include <toolbox/movies.h>
#include <toolbox/navigation.h>
#include <toolbox/resources.h>

#include <cstdio>

#include "../application/player_handlers.h"
#include "errors/error_texts.h"
#include "host_run.h"
#include "load_reports.h"
#include "qel/machine.h"
#include "splash/splash.h"

namespace player {

namespace {

// The kernel's sizes, in bytes: a 4 MB first memory block, 256 KB further blocks, a 2 MB
// kernel heap, a 512 KB main machine heap and a 128 KB stack.
constexpr vessa::KernelSizes kPlayerKernelSizes{4194304, 262144, 2097152, 524288, 131072};

bool quickTimeIsNewEnough() {
    SInt32 version = 0;
    return Gestalt(gestaltQuickTimeVersion, &version) == noErr && version > kNewestRefusedQuickTime;
}

// The custom picture file: the candidate beside the bundle, or when there is no such file,
// the one named after the current resource file; "" for none.
std::string customPicturePath(const std::string& bundlePath) {
    if (!bundlePath.empty()) {
        const std::string candidate = CustomPictureCandidate(bundlePath);
        FSRef file;
        const OSStatus status = toolbox::files::MakeRefFromPath(candidate, file);
        if (status == noErr) return candidate;
        if (status != fnfErr) return {};
    }
    const std::string resourceFile = GetResFilePath(CurResFile());
    if (resourceFile.empty()) return {};
    return resourceFile + ".pic";
}

} // namespace

std::string CustomPictureCandidate(const std::string& bundlePath) {
    const std::size_t dot = bundlePath.rfind('.');
    return dot == std::string::npos ? bundlePath : bundlePath.substr(0, dot) + ".pic";
}

int32_t LoadPlayerSplash(const std::string& bundlePath) {
    if (int32_t result = vessa::splash::LoadSplash(); result != 0) return result;
    const std::string path = customPicturePath(bundlePath);
    // A file that is missing, short or does not hold a sound picture only means that
    // the default picture shows.
    if (!path.empty()) vessa::splash::SetSplashCustomPicture(vessa::splash::ReadSplashPictureFile(path));
    return 0;
}

int32_t RunPlayerKernel(const std::string& bundlePath) {
    // The player reports a failure itself (RunPlayer), in its own words, on one line.
    return vessa::runModuleFromBundle(bundlePath, "RunVessa", kPlayerKernelSizes);
}

int RunPlayer(int argc, const char* const* argv, const KernelRun& runKernel) {
    const std::string bundle = MainBundlePath();
    const ResFileRefNum resources = vessa::OpenApplicationResources(bundle);
    for (int count = 0; count < 16; ++count)
        MoreMasters();
    InitCursor();
    RegisterAppearanceClient();
    EnterMovies();
    NavLoad();

    int32_t result = kQuickTimeTooOld;
    if (quickTimeIsNewEnough()) {
        result = LoadPlayerSplash(bundle);
        if (result == 0) {
            // The command line's files become the first Apple Event, SIGTERM a quit.
            toolbox::events::PostLaunchEvent(argc, argv);
            toolbox::events::InstallTerminationHandler();
            startKeepingLoadReports();
            result = bundle.empty() ? qel::kOutOfMemory : runKernel(bundle);
            stopKeepingLoadReports();
            RemoveApplicationHandlers();
            vessa::splash::UnloadSplash();
        }
    }

    if (result != 0) {
        char text[512];
        vessa::GetErrorString(result, text, sizeof text);
        std::fprintf(stderr, "player: %s [%d]\n", text, result);
        for (const std::string& line : keptLoadReports())
            std::fprintf(stderr, "player: %s\n", line.c_str());
    }
    vessa::ReportError(result);
    NavUnload();
    ExitMovies();
    UnregisterAppearanceClient();
    if (resources != kResFileNotOpened) CloseResFile(resources);
    // A failed run is a failure to the system too.
    return result == 0 ? 0 : 1;
}

} // namespace player
