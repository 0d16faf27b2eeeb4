// A stand-in for QuickTime for Windows ("QTMLClient.dll") that the launcher loads in the tests.
//
// Until the stub installer has run (the log holds its line), initialisation answers
// OSTREL_STUB_QT_INIT (default 0) and the version is OSTREL_STUB_QT_VERSION (hexadecimal,
// default 0); from then on initialisation succeeds and the version is
// OSTREL_STUB_QT_INSTALLED_VERSION, as if the installer had put that version in place.
#include "test_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Environment(const char* name, const char* fallback) {
    char value[256];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string(fallback);
}

bool InstallerHasRun() {
    std::ifstream log(Environment("OSTREL_LAUNCHER_LOG", ""));
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("installer ran", 0) == 0) return true;
    }
    return false;
}

} // namespace

extern "C" __declspec(dllexport) short InitializeQTML(long flags) {
    short result = InstallerHasRun()
                       ? 0
                       : static_cast<short>(std::atoi(Environment("OSTREL_STUB_QT_INIT", "0").c_str()));
    AppendToTestLog("QuickTime initialize (flags " + std::to_string(flags) + ") -> " +
                    std::to_string(result));
    return result;
}

extern "C" __declspec(dllexport) short Gestalt(unsigned long selector, long* response) {
    if (selector != 0x7174696DUL) { // 'qtim'
        AppendToTestLog("QuickTime asked for an unknown selector");
        return -5551;
    }
    const char* variable = InstallerHasRun() ? "OSTREL_STUB_QT_INSTALLED_VERSION" : "OSTREL_STUB_QT_VERSION";
    *response = static_cast<long>(std::strtoul(Environment(variable, "0").c_str(), nullptr, 16));
    char line[64];
    std::snprintf(line, sizeof line, "QuickTime version -> 0x%08lX", static_cast<unsigned long>(*response));
    AppendToTestLog(line);
    return 0;
}

extern "C" __declspec(dllexport) void TerminateQTML() {
    AppendToTestLog("QuickTime terminate");
}
