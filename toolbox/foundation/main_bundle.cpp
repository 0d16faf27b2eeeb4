// Finding the running program's main bundle from its executable's path.

#include <toolbox/bundles.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The text before the last "/" of path ("" when there is none).
std::string_view parentOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The text after the last "/" of path.
std::string_view nameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string BundlePathOfExecutable(std::string_view executablePath) {
    std::string_view linuxFolder = parentOf(executablePath);
    std::string_view contents = parentOf(linuxFolder);
    std::string_view bundle = parentOf(contents);
    if (nameOf(linuxFolder) != "Linux" || nameOf(contents) != "Contents" || bundle.empty()) return {};
    return std::string(bundle);
}

std::string MainBundlePath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return BundlePathOfExecutable(std::string_view(path, static_cast<size_t>(length)));
}

struct BundleRecord {
    std::string path;
};

CFBundleRef CFBundleGetMainBundle() {
    // Made once and kept for the process's life, as the system's main bundle is.
    static BundleRecord* const main = [] {
        std::string path = MainBundlePath();
        return path.empty() ? nullptr : new BundleRecord{std::move(path)};
    }();
    return main;
}

Boolean CFBundleGetFileSystemPath(CFBundleRef bundle, UInt8* buffer, SInt32 maxLength) {
    if (bundle == nullptr || buffer == nullptr || maxLength <= 0 ||
        bundle->path.size() + 1 > static_cast<size_t>(maxLength))
        return false;
    std::memcpy(buffer, bundle->path.c_str(), bundle->path.size() + 1);
    return true;
}
