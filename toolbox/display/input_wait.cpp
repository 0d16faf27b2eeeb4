// Blocking until input can have arrived: the wake descriptor of the event queue and,
// under the sdl backend, the window system's connection.
#include "display/backend.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <poll.h>
#include <time.h>

namespace toolbox::display {

void WaitForDescriptors(std::span<const int> descriptors, UInt64 microseconds) {
    std::vector<pollfd> watched;
    for (int descriptor : descriptors)
        if (descriptor >= 0) watched.push_back(pollfd{descriptor, POLLIN, 0});
    timespec limit{};
    timespec* timeout = nullptr;
    if (microseconds != UINT64_MAX) {
        limit.tv_sec = static_cast<time_t>(microseconds / 1000000);
        limit.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
        timeout = &limit;
    }
    // An interrupted wait (a signal) returns: the caller's loop looks again.
    ppoll(watched.data(), watched.size(), timeout, nullptr);
}

void Backend::WaitForInput(int wakeDescriptor, UInt64 microseconds) {
    const int descriptors[] = {wakeDescriptor};
    WaitForDescriptors(descriptors, microseconds);
}

void WaitForDisplayInput(int wakeDescriptor, UInt64 microseconds) {
    Backend* backend = nullptr;
    {
        std::lock_guard guard(DisplayMutex());
        backend = &ActiveBackend();
    }
    backend->WaitForInput(wakeDescriptor, microseconds);
}

} // namespace toolbox::display
