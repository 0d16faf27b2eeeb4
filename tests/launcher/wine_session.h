// One wine prefix per build folder, made on a test suite's first run (the slow part, 8 to
// 20 s), and a wine server kept up for the whole suite; for the tests that run Windows
// programs under wine64 inside xvfb-run.
#pragma once

#include "process_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace launcher::testing {

// What every wine command runs with: the prefix, the loader and server named, no debug
// output, no prompts to install wine's .NET and HTML engines, and a UTF-8 locale (wine maps
// Unix file names through the locale's character set; the cases use names beyond ASCII).
inline std::vector<std::string> WineEnvironment(const std::string& prefix, const std::string& wine,
                                                const std::string& wineserver) {
    return {"WINEPREFIX=" + prefix, "WINELOADER=" + wine, "WINESERVER=" + wineserver, "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=C.UTF-8"};
}

// The prefix (made once) and a wine server that stays up between the cases.
class WineSession : public ::testing::Environment {
  public:
    WineSession(std::string prefix, std::string wine, std::string wineserver, std::string maker)
        : prefix_(std::move(prefix)), wine_(std::move(wine)), wineserver_(std::move(wineserver)),
          maker_(std::move(maker)), environment_(WineEnvironment(prefix_, wine_, wineserver_)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(prefix_);
        ProgramRun server = RunProgram({wineserver_, "-p"}, environment_);
        ASSERT_EQ(server.exitCode, 0) << server.output;
        const fs::path ready = fs::path(prefix_) / "ostrel-prefix-ready"; // written once set up
        if (fs::exists(ready)) return;
        const auto start = std::chrono::steady_clock::now();
        ProgramRun boot = RunProgram({wine_, "wineboot", "--init"}, environment_);
        ASSERT_EQ(boot.exitCode, 0) << boot.output;
        // Without a window manager, wine waits 2 s for every closed box to be withdrawn by
        // one; unmanaged windows close at once.
        ProgramRun unmanaged = RunProgram(
            {wine_, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"},
            environment_);
        ASSERT_EQ(unmanaged.exitCode, 0) << unmanaged.output;
        std::ofstream(ready) << "made by " << maker_ << "\n";
        std::cout << "wine prefix made in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
    }
    void TearDown() override { RunProgram({wineserver_, "-k"}, environment_); }

  private:
    std::string prefix_, wine_, wineserver_, maker_;
    std::vector<std::string> environment_;
};

// A unix path as wine names it: on drive Z:, with backslashes.
inline std::string WindowsPath(const std::filesystem::path& path) {
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

} // namespace launcher::testing
