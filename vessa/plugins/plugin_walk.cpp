// The walk of the plug-in folder (see plugin_walk.h).

#include <toolbox/owned.h>

#include "plugins/plugin_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace vessa::plugins {
namespace {

constexpr std::string_view kBundleExtension = ".bundle";
constexpr std::string_view kModuleFileExtension = ".qm";

// A folder's identity: links may reach one folder by many paths.
using FolderIdentity = std::pair<dev_t, ino_t>;

// What an entry of a folder turned out to be, and the path it is handed over by.
struct Item {
    std::string path;
    bool folder = false;
    FolderIdentity identity{};
};

// The text from the last "." of the whole path; empty when the path has none.
std::string_view extensionOf(std::string_view path) {
    size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : path.substr(dot);
}

// The name after the last "/".
std::string_view nameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The entry at path as a folder or a regular file, links resolved to their target's
// canonical path; false for anything to skip.
bool resolveItem(const std::string& path, Item& item) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return false;
    item.path = path;
    if (S_ISLNK(status.st_mode)) {
        char target[PATH_MAX];
        if (realpath(path.c_str(), target) == nullptr) return false;
        item.path = target;
        if (item.path.size() >= kPluginPathLimit || stat(target, &status) != 0) return false;
    }
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) return false;
    item.folder = S_ISDIR(status.st_mode);
    item.identity = {status.st_dev, status.st_ino};
    return true;
}

// One pass over a tree; remembers the folders it entered.
class PluginWalk {
  public:
    PluginWalk(ScanPass pass, std::string_view prefix, const PluginVisitor& visit)
        : pass_(pass), prefix_(prefix), visit_(visit) {}

    // Walks the folder at path unless this pass has walked it already.
    void walkFolder(const std::string& path, FolderIdentity identity) {
        if (!walked_.insert(identity).second) return;
        OwnedDirectory directory(opendir(path.c_str()));
        if (!directory) return;
        while (const dirent* entry = readdir(directory.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string entryPath = path + "/" + std::string(name);
            Item item;
            if (entryPath.size() >= kPluginPathLimit || !resolveItem(entryPath, item)) continue;
            take(item);
        }
    }

  private:
    // Hands the item over, walks it, or ignores it, as its kind and the pass say.
    void take(const Item& item) {
        std::string_view extension = extensionOf(item.path);
        if (item.folder && extension == kBundleExtension) {
            if (pass_ == ScanPass::bundles && nameOf(item.path).starts_with(prefix_)) visit_(item.path);
        } else if (item.folder) {
            walkFolder(item.path, item.identity);
        } else if (extension == kModuleFileExtension && pass_ == ScanPass::moduleFiles) {
            visit_(item.path);
        }
    }

    ScanPass pass_;
    std::string_view prefix_;
    const PluginVisitor& visit_;
    std::set<FolderIdentity> walked_;
};

} // namespace

void walkPluginFolder(const std::string& folder, ScanPass pass, std::string_view prefix,
                      const PluginVisitor& visit) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
    PluginWalk(pass, prefix, visit).walkFolder(folder, {status.st_dev, status.st_ino});
}

} // namespace vessa::plugins
