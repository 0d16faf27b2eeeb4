// The one log that the Windows test programs append to, in the order things happen: the file
// named by the environment variable OSTREL_LAUNCHER_LOG (a Windows path), one line per event.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// Appends line and a newline to the log; silently does nothing without a log.
inline void AppendToTestLog(const std::string& line) {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("OSTREL_LAUNCHER_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    if (FILE* log = std::fopen(path, "ab")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

// This program's own path, as Windows reports it, in UTF-8.
inline std::string OwnPath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    char narrow[4 * MAX_PATH];
    int size = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), narrow, sizeof narrow, nullptr,
                                   nullptr);
    return std::string(narrow, size > 0 ? static_cast<std::size_t>(size) : 0);
}
