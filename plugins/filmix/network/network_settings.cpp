// The network scheme's settings: proxy snapshot, bandwidth preference, stall switch (see
// network_settings.h).
#include "network/network_settings.h"

#include <toolbox/owned.h>
#include <toolbox/quicktime_preferences.h>
#include <toolbox/safe_transfers.h>
#include <toolbox/system_proxies.h>

#include <cstdlib>

namespace filmix::network {

ProxyTable gProxies;
CFDictionaryRef gProxyDict = nullptr;
unsigned char gOverrideConnectionSpeed = 0;

namespace {
bool gSchemeRuns = false; // between StartNetworkScheme and StopNetworkScheme
} // namespace

// The noted flag must be read before 1 is written, or the user's value would be lost. With 0
// stored, two starts and one stop note 0, write 1 twice and put 0 back.
void StartNetworkScheme() {
    if (!gSchemeRuns) gOverrideConnectionSpeed = ReadOverrideFlag();
    gSchemeRuns = true;
    WriteOverrideFlag(1);
    TakeProxySnapshot();
    ApplyStallSwitch();
}

void StopNetworkScheme() {
    ReleaseProxyDictionary();
    if (gSchemeRuns) WriteOverrideFlag(gOverrideConnectionSpeed);
    // Clearing the mark makes a second stop leave the stored preference alone, even if it was
    // changed since.
    gSchemeRuns = false;
}

void TakeProxySnapshot() {
    ReleaseProxyDictionary();
    // The Copy call gives this code a reference of its own, which ReleaseProxyDictionary gives up.
    // The old one is released beforehand, since this assignment overwrites its only pointer here.
    gProxyDict = SCDynamicStoreCopyProxies(nullptr);
    gProxies = TableOfProxies(gProxyDict);
}

void ReleaseProxyDictionary() {
    if (gProxyDict != nullptr) CFRelease(gProxyDict);
    // CFRelease must not be given null, and a released pointer must not be released again.
    // Resetting it makes repeated calls harmless and lets ProxyException answer 0.
    gProxyDict = nullptr;
}

unsigned char ReadOverrideFlag() {
    QTAtomContainer stored = nullptr;
    if (GetQuickTimePreference(kBandwidthPreference, &stored) != noErr) return 0;
    OwnedAtomContainer container(stored);
    const QTAtom atom = QTFindChildByID(stored, kParentAtomIsContainer, kBandwidthPreference, 1, nullptr);
    SInt32 size = 0;
    Ptr data = nullptr;
    if (atom == 0 || QTGetAtomDataPtr(stored, atom, &size, &data) != noErr || size != 2) return 0;
    // data points into the container, so the flag is read out before container disposes of it on
    // return.
    return static_cast<unsigned char>(data[0]);
}

void WriteOverrideFlag(unsigned char flag) {
    QTAtomContainer made = nullptr;
    if (QTNewAtomContainer(&made) != noErr) return;
    OwnedAtomContainer container(made);
    const unsigned char data[2] = {flag, 0};
    // Type, ID 1 and the size of 2 bytes must match what ReadOverrideFlag looks for, or the flag
    // would read back as 0.
    if (QTInsertChild(made, kParentAtomIsContainer, kBandwidthPreference, 1, 0, sizeof data, data, nullptr) !=
        noErr)
        return;
    SetQuickTimePreference(kBandwidthPreference, made);
}

void ApplyStallSwitch() {
    const char* text = std::getenv(kStallSecondsVariable);
    if (text == nullptr || *text == 0) return;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    // The whole text must be a number: "90" passes, while "90s" stops at the s and is ignored. A
    // number too large for long comes back as the largest or smallest long, which the range test
    // turns away.
    if (*end != 0 || seconds < 1 || seconds > 3600) return;
    // The limits are read, changed and stored as a whole, so the fields other than stallSeconds
    // keep their current values.
    toolbox::net::TransferLimits limits = toolbox::net::CurrentTransferLimits();
    limits.stallSeconds = seconds;
    toolbox::net::SetTransferLimits(limits);
}

} // namespace filmix::network
