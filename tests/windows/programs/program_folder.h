// The folder of the running Windows program, where the test hosts find their bundles.
#pragma once

#include <windows.h>

#include <string>

// The UTF-8 path of the folder holding this program, "/" separated.
inline std::string programFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    char text[4 * MAX_PATH];
    int size =
        WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), text, sizeof text, nullptr, nullptr);
    std::string folder(text, static_cast<size_t>(size));
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder.substr(0, folder.rfind('/'));
}
