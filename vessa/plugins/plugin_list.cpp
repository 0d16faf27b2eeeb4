// The plug-in list's scan: LOADALL walks the folder "modules" beside the application and
// sends the list LOADQEL for each bundle of this build, then LOADQ for each ".qm" file.
// What those load is the list's qel business (vessa/qel/plugin_list.q). An item whose load
// fails is named on standard error before the failure goes on to the caller.

#include <toolbox/files.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "errors/error_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "plugins/plugin_walk.h"
#include "qel/errors.h"
#include "qel/modules.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using vessa::plugins::kPluginPathLimit;
using vessa::plugins::ScanPass;

// A build's plug-in names begin with at most 31 bytes of prefix.
constexpr int32_t kPrefixLimit = 32;

// The text of STRING argument n, shorter than limit bytes (else kRuntimeFailure).
std::string textArgument(qel::Machine* machine, int n, int32_t limit) {
    machine->accumulator = vessa::argumentAt(machine, n);
    std::string text(static_cast<size_t>(limit), '\0');
    text.resize(static_cast<size_t>(fqToCString(machine, text.data(), limit)) - 1);
    return text;
}

// "<folder of the application path>/modules": the path cut at its last "/" (which goes
// too; a path without one stays whole).
std::string modulesFolderOf(const std::string& application) {
    size_t slash = application.rfind('/');
    return (slash == std::string::npos ? application : application.substr(0, slash)) + "/modules";
}

// The name after the last "/".
std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// One line on standard error for the item at path whose load raised code: the item (or
// the bundle it imports that failed), the error's text, and the loader's own message when
// a bundle could not be loaded, for example
//   player: RunChime.bundle: There is not enough memory. (12) - .../RunChime.so: cannot open ...
void reportFailedItem(const std::string& path, int32_t code) {
    std::string item = nameOf(path);
    QelBundleFailure failure = fqBundleFailure();
    if (failure.bundle[0] != 0 && nameOf(failure.bundle) != item)
        item = nameOf(failure.bundle) + " (imported by " + item + ")";
    char text[512];
    vessa::GetErrorString(code, text, sizeof text);
    std::string line = std::string(program_invocation_short_name) + ": " + item + ": " + text;
    if (failure.reason[0] != 0) line += std::string(" - ") + failure.reason;
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Sends message to self (the list) with path as a STRING; the answer is dropped. A raise
// goes on to the caller once the item is reported (a cancel quietly).
void handOver(qel::Machine* machine, uint16_t message, const std::string& path) {
    qel::fqProtect(
        machine,
        [&] {
            fqFromString(machine, path.data(), static_cast<int32_t>(path.size()));
            qel::fqSend(machine, message, vessa::selfOf(machine), {machine->accumulator});
        },
        [&](int32_t code) {
            if (code != qel::kCancel) reportFailedItem(path, code);
            fqJump(machine, code);
        });
}

} // namespace

// LOADALL(application path, prefix): the two passes over "modules". A missing folder
// raises its File Manager status before anything is loaded; a path naming a file loads
// nothing. An error of LOADQEL or LOADQ ends the scan and reaches the caller.
QEL_NATIVE(cPluginListLoadAll) {
    std::string folder = modulesFolderOf(textArgument(machine, 1, kPluginPathLimit));
    if (folder.size() >= kPluginPathLimit) fqJump(machine, qel::kRuntimeFailure);
    FSRef reference;
    Boolean isFolder = false;
    if (OSStatus status =
            FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &reference, &isFolder);
        status != noErr)
        fqJump(machine, status);
    if (!isFolder) return;
    std::string prefix = textArgument(machine, 2, kPrefixLimit);
    vessa::plugins::walkPluginFolder(folder, ScanPass::bundles, prefix,
                                     [&](const std::string& path) { handOver(machine, Q_LOADQEL, path); });
    vessa::plugins::walkPluginFolder(folder, ScanPass::moduleFiles, prefix,
                                     [&](const std::string& path) { handOver(machine, Q_LOADQ, path); });
}

// YIELD: the list's chance to let the system breathe during a long scan; nothing here.
QEL_NATIVE(cPluginListYield) {}
