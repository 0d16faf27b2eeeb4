// The region-size alert (see region_alert.h).
#include "natives/region_alert.h"

#include <toolbox/alerts.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "natives/variant_access.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/module.h"
#include "qel/sends.h"
#include "readers/psd_reader.h"

namespace stratum::natives {

namespace {

// The alert type the region message is shown with.
constexpr AlertType kRegionAlertType = 9999;

// The host object whose modal-window count brackets our alerts.
#if OSTREL_AUTHORING
constexpr uint16_t kModalHost = Q_GUIWINDOWLIST;
#else
constexpr uint16_t kModalHost = Q_GAPPLICATION;
#endif

// Sends the host object message (no arguments); a raise is dropped with its code.
void TellHost(qel::Machine* machine, uint16_t message) {
    qel::fqProtect(
        machine, [&] { qel::fqSend(machine, message, qel::fqFetch(machine, kModalHost)); },
        [&](int32_t) { machine->error = 0; });
}

// The readers' reporter: the message on the machine of the running CREATE.
void ShowOnContext(std::string_view text) {
    if (gQContext == nullptr) return;
    const std::string terminated(text.substr(0, std::min<std::size_t>(text.size(), 255)));
    // The reader that reports fails on its own; nothing raised here may unwind it.
    qel::Machine* machine = gQContext;
    qel::fqProtect(
        machine, [&] { DBOS_Message(machine, terminated.c_str()); }, [&](int32_t) { machine->error = 0; });
}

} // namespace

void DBOS_Message(qel::Machine* machine, const char* text) {
    unsigned char message[256];
    const std::size_t length = std::min<std::size_t>(std::strlen(text), 255);
    message[0] = static_cast<unsigned char>(length);
    std::memcpy(message + 1, text, length);
    const unsigned char empty[1] = {0};

    qel::Bundle* bundle = fqOpenResources(machine);
    TellHost(machine, Q_BEFOREOPENINGMODALWINDOW);
    DialogItemIndex hit = 0;
    StandardAlert(kRegionAlertType, message, empty, nullptr, &hit);
    TellHost(machine, Q_AFTERCLOSINGMODALWINDOW);
    fqCloseResources(machine, bundle);
}

void InstallRegionAlert() {
    ImageLayer_SetErrorMessageReporter(ShowOnContext);
}

} // namespace stratum::natives
