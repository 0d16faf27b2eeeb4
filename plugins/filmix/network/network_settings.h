// What the network scheme sets up while the plug-in runs: the snapshot of the system's
// proxies that every download reads, QuickTime's bandwidth-management preference switched
// to overriding the connection speed (and put back afterwards), and the stall limit
// tests may shorten.
//
// The snapshot is written only when the scheme starts and stops and only read in between,
// by downloads on any machine, without a lock.
//
// The bandwidth preference 'bwmg' is an atom container with one child atom 'bwmg' (ID 1)
// of 2 bytes: the override flag (0 or 1) and a pad byte.
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/core_foundation.h>

#include "network/proxy_table.h"

namespace filmix::network {

inline constexpr OSType kBandwidthPreference = MakeFourCharCode("bwmg");
// The environment switch read at start: the stall time-out in seconds (a whole number
// from 1), in place of the default minute.
inline constexpr const char* kStallSecondsVariable = "OSTREL_NETWORK_STALL_SECONDS";

// The snapshot (all entries off and no dictionary until the first TakeProxySnapshot).
extern ProxyTable gProxies;
extern CFDictionaryRef gProxyDict;
// The bandwidth preference's flag as it stood before the scheme started.
extern unsigned char gOverrideConnectionSpeed;

// A new snapshot in place of the old: the system's dictionary is kept until
// ReleaseProxyDictionary and the table filled from it; no dictionary leaves every entry off.
void TakeProxySnapshot();
// Releases the snapshot's dictionary (the table stays).
void ReleaseProxyDictionary();

// The stored preference's flag; 0 when there is none or it is not 2 bytes.
unsigned char ReadOverrideFlag();
// Stores the preference with flag; a failure leaves the stored one as it was.
void WriteOverrideFlag(unsigned char flag);

// The scheme's start: the preference's flag noted (unless the scheme runs already, so a
// second start keeps the flag from before the first) and 1 stored in its place, a new proxy
// snapshot, and the stall switch applied.
void StartNetworkScheme();
// The scheme's stop: the dictionary released and, when the scheme runs, the noted flag put
// back (a stop without a start leaves the stored preference alone).
void StopNetworkScheme();

// Applies kStallSecondsVariable to the toolbox's transfer limits when it is set to a whole
// number from 1 to 3600.
void ApplyStallSwitch();

} // namespace filmix::network
