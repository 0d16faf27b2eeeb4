// The network stand-ins: reachability by route look-up, Open Transport's start and close,
// and Launch Services finding no application.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <toolbox/launch_services.h>
#include <toolbox/open_transport.h>
#include <toolbox/reachability.h>

namespace {

// Builds a port 80 address from dotted IPv4 text, with port and address in network byte order as
// the socket structures need.
sockaddr_in IPv4(const char* text) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}

TEST(Reachability, LoopbackIsReachableAndBroadcastIsNot) {
    const struct {
        const char* address;
        SCNetworkConnectionFlags flags;
    } cases[] = {{"127.0.0.1", kSCNetworkFlagsReachable}, {"255.255.255.255", 0}};
    for (const auto& c : cases) {
        const sockaddr_in address = IPv4(c.address);
        // The call succeeds for both addresses and only the flags tell them apart. Starting from
        // 0xFF shows that the 0 for broadcast was stored by the call.
        SCNetworkConnectionFlags flags = 0xFF;
        EXPECT_TRUE(SCNetworkCheckReachabilityByAddress(reinterpret_cast<const sockaddr*>(&address),
                                                        sizeof address, &flags))
            << c.address;
        EXPECT_EQ(flags, c.flags) << c.address;
    }
    const sockaddr_in address = IPv4("127.0.0.1");
    SCNetworkConnectionFlags flags = 0;
    // A length of 4 is too short for a sockaddr_in, so the check itself fails, even for loopback.
    EXPECT_FALSE(SCNetworkCheckReachabilityByAddress(reinterpret_cast<const sockaddr*>(&address), 4, &flags));
}

TEST(OpenTransport, StartsUnlessMadeUnavailable) {
    // Any non-null value will do: it shows that a successful start sets the context to null.
    OTClientContextPtr context = reinterpret_cast<OTClientContextPtr>(1);
    EXPECT_EQ(InitOpenTransportInContext(2, &context), noErr);
    EXPECT_EQ(context, nullptr);
    CloseOpenTransportInContext(context);
    toolbox::net::SetOpenTransportAvailable(false);
    EXPECT_EQ(InitOpenTransportInContext(2, &context), kOTNotFoundErr);
    // The setting outlasts the call, so it is switched back on before later tests can meet it.
    toolbox::net::SetOpenTransportAvailable(true);
    EXPECT_EQ(InitOpenTransportInContext(2, &context), noErr);
}

TEST(LaunchServices, FindsNoApplication) {
    FSRef found{};
    EXPECT_EQ(LSFindApplicationForInfo(0x6E657463 /* 'netc' */, nullptr, nullptr, &found, nullptr),
              kLSApplicationNotFoundErr);
}

} // namespace
