// SystemConfiguration's reachability check: whether an address could be reached now.
//
// The kernel is asked for a route: a UDP socket is connected to the address (connecting a
// datagram socket only picks the route and the local address; no packet is sent). A
// route means reachable without first making a connection (flags exactly
// kSCNetworkFlagsReachable); no route, or an address the kernel refuses to connect to
// (a broadcast address), gives no flags. Safe from any thread.
#pragma once

#include <toolbox/types.h>

#include <sys/socket.h>

using SCNetworkConnectionFlags = UInt32;
enum : SCNetworkConnectionFlags {
    kSCNetworkFlagsTransientConnection = 1 << 0,
    kSCNetworkFlagsReachable = 1 << 1,
    kSCNetworkFlagsConnectionRequired = 1 << 2
};

// True when the check could be made (an IPv4 or IPv6 address of its family's size), with
// the flags in *flags; false for an address it cannot check.
TOOLBOX_API Boolean SCNetworkCheckReachabilityByAddress(const sockaddr* address, socklen_t length,
                                                        SCNetworkConnectionFlags* flags);
