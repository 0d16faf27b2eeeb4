// The reachability check by a route look-up (see reachability.h).
#include <toolbox/reachability.h>

#include <netinet/in.h>
#include <unistd.h>

// Reports whether the kernel has a route to an IPv4 or IPv6 address; the return value says only
// whether the check ran.
Boolean SCNetworkCheckReachabilityByAddress(const sockaddr* address, socklen_t length,
                                            SCNetworkConnectionFlags* flags) {
    if (address == nullptr || flags == nullptr) return false;
    const bool ipv4 = address->sa_family == AF_INET && length == sizeof(sockaddr_in);
    const bool ipv6 = address->sa_family == AF_INET6 && length == sizeof(sockaddr_in6);
    if (!ipv4 && !ipv6) return false;
    // Connecting a datagram socket sends no packet, so a host that is down can still count as
    // reachable.
    const int probe = socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    *flags = connect(probe, address, length) == 0 ? SCNetworkConnectionFlags{kSCNetworkFlagsReachable} : 0;
    close(probe);
    return true;
}
