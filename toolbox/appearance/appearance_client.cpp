// Appearance clients: counted, nothing else to do.
#include <toolbox/appearance.h>

#include <atomic>

namespace {
std::atomic<int> gClients{0};
}

OSStatus RegisterAppearanceClient() {
    ++gClients;
    return noErr;
}

OSStatus UnregisterAppearanceClient() {
    // An unregistration without a registration changes nothing.
    int clients = gClients.load();
    while (clients > 0 && !gClients.compare_exchange_weak(clients, clients - 1)) {
    }
    return noErr;
}

namespace toolbox::appearance {

int ClientCount() {
    return gClients.load();
}

} // namespace toolbox::appearance
