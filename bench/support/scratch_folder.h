// A folder under /tmp for the files a benchmark makes, removed with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_support {

class ScratchFolder {
  public:
    // prefix names the folder: /tmp/prefix-XXXXXX (/tmp itself when it cannot be made).
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const {
        return (folder_.empty() ? "/tmp" : folder_) + "/" + name;
    }

  private:
    std::string folder_; // empty when mkdtemp failed
};

} // namespace bench_support
