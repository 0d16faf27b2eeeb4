// Fixtures the harness's tests make: a scratch folder with files written into it, and a
// recorder that takes the launches of the program launcher in place of the system.
#pragma once

#include <toolbox/launcher.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-harness-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = std::filesystem::canonical(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes bytes to name inside the folder (making the folders on its way) and answers
    // the file's (canonical) path.
    std::string write(std::string_view name, std::string_view bytes = {}) const {
        std::filesystem::path file = path_ / std::string(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream stream(file, std::ios::binary);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    // Path of name inside the folder.
    std::string pathOf(std::string_view name) const { return (path_ / std::string(name)).string(); }
    // The folder's own (canonical) path.
    std::string root() const { return path_.string(); }
    // The bytes of the file at path ("" when it cannot be read).
    static std::string contents(const std::string& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

  private:
    std::filesystem::path path_;
};

// Records the argument vectors of launches while it lives; each launch answers `answer`.
class LaunchLog final : public toolbox::processes::LaunchRecorder {
  public:
    LaunchLog() { toolbox::processes::SetLaunchRecorder(this); }
    ~LaunchLog() override { toolbox::processes::SetLaunchRecorder(nullptr); }
    OSStatus Launch(const std::vector<std::string>& arguments) override {
        launches.push_back(arguments);
        return answer;
    }

    std::vector<std::vector<std::string>> launches;
    OSStatus answer = noErr;
};

} // namespace harness
