// SIGTERM as a quit Apple Event, and the launch event from the command line.
#include "events/termination.h"

#include "events/apple_event_posting.h"
#include "events/event_queue.h"

#include <toolbox/launch_events.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

namespace toolbox::events {

namespace {

// Set by the signal handler, taken by the loop; lock-free so that the handler may touch it.
std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The handler: note and wake, nothing else (both are async-signal-safe).
extern "C" void OnTerminationSignal(int) {
    terminationRequested.store(true, std::memory_order_release);
    Wake();
}

} // namespace

void ServiceTerminationRequest() {
    if (terminationRequested.exchange(false, std::memory_order_acq_rel)) PostQuitApplicationEvent();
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
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (sigaction(SIGTERM, &action, nullptr) != 0) result = paramErr;
    });
    return result;
}

OSStatus PostLaunchEvent(int argc, const char* const* argv) {
    std::vector<std::string> paths;
    for (int index = 1; index < argc && argv != nullptr; ++index)
        if (argv[index] != nullptr) paths.emplace_back(argv[index]);
    return PostLaunchAppleEvent(paths);
}

} // namespace toolbox::events
