// Open Transport's start and close: nothing to do on Linux (see open_transport.h).
#include <toolbox/open_transport.h>

#include <atomic>

namespace {
std::atomic<bool> gAvailable{true};
} // namespace

OSStatus InitOpenTransportInContext(OTInitializationFlags, OTClientContextPtr* context) {
    if (context != nullptr) *context = nullptr;
    return gAvailable.load() ? OSStatus{noErr} : OSStatus{kOTNotFoundErr};
}

void CloseOpenTransportInContext(OTClientContextPtr) {}

namespace toolbox::net {

void SetOpenTransportAvailable(bool available) {
    gAvailable.store(available);
}

} // namespace toolbox::net
