// QuickTime for Windows, found and loaded at run time.
//
// The launcher only needs to know whether QuickTime initialises and which version it reports,
// so the library is loaded by Initialize, asked by Version and unloaded by Terminate: a
// QuickTime installed in between is found afresh by the next Initialize. The library is
// "QTMLClient.dll", looked up in the usual order (the launcher's folder first, then the system
// folders and PATH); without it, or without its entry points, initialisation fails.
#pragma once

#include <windows.h>

#include <cstdint>

namespace launcher {

class QuickTimeLibrary {
  public:
    ~QuickTimeLibrary() { Unload(); }

    // Loads the library and initialises it with flags 0; 0 is success, anything else leaves
    // it unloaded.
    std::int32_t Initialize();
    // The version QuickTime reports for its version selector; 0 when it cannot tell.
    std::int32_t Version();
    // Ends QuickTime and unloads the library.
    void Terminate();

  private:
    void Unload();

    HMODULE module_ = nullptr; // loaded between a successful Initialize and Terminate
};

} // namespace launcher
