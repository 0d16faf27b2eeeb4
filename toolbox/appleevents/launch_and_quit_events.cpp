// The process's start and end as Apple Events (launch_events.h): the command line as the
// first 'odoc' or 'oapp', and SIGTERM as one 'quit'.
#include "appleevents/launch_and_quit_events.h"

#include <toolbox/files.h>
#include <toolbox/launch_events.h>
#include <toolbox/owned.h>

#include "appleevents/events_to_self.h"
#include "events/event_queue.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace toolbox::appleevents {

// 'odoc' with the references of the paths that name items, or 'oapp'.
OSErr MakeLaunchEvent(std::span<const std::string> paths, AppleEvent* event,
                      std::vector<RefusedPath>* refused) {
    if (event == nullptr) return paramErr;
    AEInitializeDesc(event);
    OwnedAEDesc documents;
    if (OSErr status = AECreateList(nullptr, 0, false, documents.get()); status != noErr) return status;
    long count = 0;
    for (const std::string& path : paths) {
        FSRef ref;
        if (OSStatus status = files::MakeRefFromPath(path, ref); status != noErr) {
            if (refused) refused->push_back(RefusedPath{path, status});
            continue;
        }
        if (OSErr status = AEPutPtr(documents.get(), 0, typeFSRef, &ref, sizeof ref); status != noErr)
            return status;
        ++count;
    }
    if (count == 0) return MakeEventToSelf(kAEOpenApplication, event);
    if (OSErr status = MakeEventToSelf(kAEOpenDocuments, event); status != noErr) return status;
    return KeepOnSuccess(AEPutParamDesc(event, keyDirectObject, documents.get()), event);
}

// 'quit' to this process.
OSErr MakeQuitEvent(AppleEvent* event) {
    if (event == nullptr) return paramErr;
    return MakeEventToSelf(kAEQuitApplication, event);
}

namespace {

// Set by the signal handler, taken by the loop; lock-free so that the handler may touch it.
std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The handler: note and wake, nothing else (both are async-signal-safe).
extern "C" void OnTerminationSignal(int) {
    terminationRequested.store(true, std::memory_order_release);
    events::Wake();
}

} // namespace

void ServiceTerminationRequest() {
    if (terminationRequested.exchange(false, std::memory_order_acq_rel)) {
        AppleEvent event;
        SendToSelf(MakeQuitEvent(&event), event);
    }
}

} // namespace toolbox::appleevents

namespace toolbox::events {

// Paths that name nothing are left out, each with a note on standard error.
OSStatus PostLaunchEvent(int argc, const char* const* argv) {
    std::vector<std::string> paths;
    for (int index = 1; index < argc && argv != nullptr; ++index)
        if (argv[index] != nullptr) paths.emplace_back(argv[index]);
    AppleEvent event;
    std::vector<appleevents::RefusedPath> refused;
    OSErr made = appleevents::MakeLaunchEvent(paths, &event, &refused);
    for (const auto& path : refused)
        std::fprintf(stderr, "ostrel: cannot open \"%s\" (%d)\n", path.path.c_str(), int(path.status));
    return appleevents::SendToSelf(made, event);
}

OSStatus InstallTerminationHandler() {
    static std::once_flag once;
    static OSStatus result = noErr;
    std::call_once(once, [] {
        if (WakeDescriptor() < 0) { // the handler needs the descriptor made before it runs
            result = memFullErr;
            return;
        }
        struct sigaction action {};
        action.sa_handler = appleevents::OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (sigaction(SIGTERM, &action, nullptr) != 0) result = paramErr;
    });
    return result;
}

} // namespace toolbox::events
