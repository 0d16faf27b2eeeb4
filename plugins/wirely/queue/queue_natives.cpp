// cInternetRequestQueue's natives (the dial-up connection, the network library, the
// online test and ping) and the plug-in object's runtime hooks.
#include <toolbox/appleevents.h>
#include <toolbox/launch_services.h>
#include <toolbox/open_transport.h>
#include <toolbox/processes.h>
#include <toolbox/reachability.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "queue/ping_host.h"

using qel::Machine;
using qel::Value;

namespace {

constexpr OSType kApplicationType = 0x4150504C;           // 'APPL'
constexpr OSType kConnectionCreator = 0x6E657463;         // 'netc': the dial-up connection program
constexpr AEEventID kConnectEvent = 0x636F6E6E;           // 'conn'
constexpr AEEventID kDisconnectEvent = 0x64636F6E;        // 'dcon'
constexpr DescType kProcessSerialNumberType = 0x70736E20; // 'psn '
constexpr AESendMode kWaitWithoutInteraction = 0x13;
constexpr OTInitializationFlags kOpenTransportFlags = 2;
constexpr int32_t kOpenTransportMissing = -2800;
// The probe of the online test when OSTREL_ONLINE_PROBE gives none: a global IPv4 address
// (a root name server's), which is normally routed on port 80. Nothing is sent to it.
constexpr const char* kDefaultProbe = "198.41.0.4";

OTClientContextPtr gOpenTransportContext = nullptr;

// The running dial-up connection program's serial number, when one runs.
bool findConnectionProcess(ProcessSerialNumber& process) {
    process = ProcessSerialNumber{};
    while (GetNextProcess(&process) == noErr) {
        ProcessInfoRec information{};
        information.processInfoLength = sizeof information;
        if (GetProcessInformation(&process, &information) == noErr &&
            information.processType == kApplicationType && information.processSignature == kConnectionCreator)
            return true;
    }
    return false;
}

// Sends the dial-up connection program the event; raises what fails.
void sendConnectionEvent(Machine* machine, AEEventID event) {
    ProcessSerialNumber process;
    if (!findConnectionProcess(process)) {
        // Not running: it must be found to be launched. Nothing launches here, so a program
        // found would still fail the attempt.
        FSRef application;
        vessa::checkStatus(
            machine, LSFindApplicationForInfo(kConnectionCreator, nullptr, nullptr, &application, nullptr));
        fqJump(machine, procNotFound);
    }
    struct Descriptors {
        AEAddressDesc target;
        AppleEvent event;
        AppleEvent reply;
        Descriptors() {
            AEInitializeDesc(&target);
            AEInitializeDesc(&event);
            AEInitializeDesc(&reply);
        }
        ~Descriptors() {
            AEDisposeDesc(&reply);
            AEDisposeDesc(&event);
            AEDisposeDesc(&target);
        }
    } descriptors;
    vessa::checkStatus(machine,
                       AECreateDesc(kProcessSerialNumberType, &process, sizeof process, &descriptors.target));
    vessa::checkStatus(machine,
                       AECreateAppleEvent(kConnectionCreator, event, &descriptors.target,
                                          kAutoGenerateReturnID, kAnyTransactionID, &descriptors.event));
    vessa::checkStatus(machine, AESend(&descriptors.event, &descriptors.reply, kWaitWithoutInteraction,
                                       kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr));
}

// Connect and Disconnect: true when the event was sent; any failure answers false.
void connection(Machine* machine, AEEventID event) {
    bool sent = false;
    qel::fqProtect(
        machine,
        [&] {
            sendConnectionEvent(machine, event);
            sent = true;
        },
        [&](int32_t) { machine->error = 0; });
    vessa::answerBoolean(machine, sent);
}

// The probe address of the online test (OSTREL_ONLINE_PROBE, an IPv4 address), port 80;
// false when the setting is no IPv4 address.
bool probeAddress(sockaddr_in& address) {
    const char* setting = std::getenv("OSTREL_ONLINE_PROBE");
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    return inet_pton(AF_INET, setting != nullptr && *setting != '\0' ? setting : kDefaultProbe,
                     &address.sin_addr) == 1;
}

// Sends gInternetRequestQueue the hook with the native's one argument.
void forwardHook(Machine* machine, uint16_t hook) {
    Value queue = qel::fqFetch(machine, Q_GINTERNETREQUESTQUEUE);
    qel::fqSend(machine, hook, queue, {vessa::argumentAt(machine, 1)});
    vessa::answerNone(machine);
}

} // namespace

QEL_NATIVE(cInternetRequestQueueConnect) {
    connection(machine, kConnectEvent);
}

QEL_NATIVE(cInternetRequestQueueDisconnect) {
    connection(machine, kDisconnectEvent);
}

QEL_NATIVE(cInternetRequestQueueIdleData) {
    vessa::answerNone(machine);
}

// InitializeData: starts Open Transport; when it cannot, tells the application object
// (when there is one) and raises -2800.
QEL_NATIVE(cInternetRequestQueueInitializeData) {
    if (InitOpenTransportInContext(kOpenTransportFlags, &gOpenTransportContext) != noErr) {
        // The text waits in a reserved stack slot while the application object is fetched.
        fqOverflow(machine, -1);
        Value* text = fqUse(machine, 1);
        fqFromCString(machine, "Open Transport not available");
        *text = machine->accumulator;
        Value application = qel::fqFetch(machine, Q_GAPPLICATION);
        if (application.tag != qel::kTagNone)
            qel::fqSend(machine, Q_REPORTERROR, application,
                        {qel::makeInteger(kOpenTransportMissing), *text});
        fqUse(machine, -1);
        fqJump(machine, kOpenTransportMissing);
    }
    vessa::answerNone(machine);
}

QEL_NATIVE(cInternetRequestQueueIsOnline) {
    sockaddr_in address;
    SCNetworkConnectionFlags flags = 0;
    const bool online = probeAddress(address) &&
                        SCNetworkCheckReachabilityByAddress(reinterpret_cast<const sockaddr*>(&address),
                                                            sizeof address, &flags) &&
                        flags == kSCNetworkFlagsReachable;
    vessa::answerBoolean(machine, online);
}

// Ping(host): one echo request to the host answered.
QEL_NATIVE(cInternetRequestQueuePing) {
    const std::string host = vessa::stringArgument(machine, 1);
    vessa::answerBoolean(machine, wirely::PingHost(host));
}

QEL_NATIVE(cInternetRequestQueueTerminateData) {
    CloseOpenTransportInContext(gOpenTransportContext);
    gOpenTransportContext = nullptr;
    vessa::answerNone(machine);
}

QEL_NATIVE(oInternetPluginInitializeRuntime) {
    forwardHook(machine, Q_INITIALIZERUNTIME);
}

QEL_NATIVE(oInternetPluginTerminateRuntime) {
    forwardHook(machine, Q_TERMINATERUNTIME);
}
