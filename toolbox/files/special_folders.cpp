// Special folders of the user, where the desktop's base-directory rules put them.
#include <toolbox/files.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

// The user's configuration folder: $XDG_CONFIG_HOME when absolute (a relative value is
// to be ignored), else ~/.config.
std::string ConfigurationFolder() {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    if (configured != nullptr && configured[0] == '/') return configured;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

// Makes path and its missing parents as private folders (mode 0700).
OSStatus MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return OSStatusFromErrno(errno);
        if (slash == std::string::npos) return noErr;
    }
}

} // namespace

// Finds (and when asked creates) the user's preferences folder.
OSErr FSFindFolder(SInt16 /*vRefNum*/, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (foundRef == nullptr) return paramErr;
    if (folderType != kPreferencesFolderType) return fnfErr;
    try {
        std::string folder = ConfigurationFolder();
        if (folder.empty()) return fnfErr;
        if (createFolder) {
            if (OSStatus status = MakeFolders(folder); status != noErr) return static_cast<OSErr>(status);
        }
        bool isDirectory = false;
        OSStatus status = toolbox::files::MakeRefFromPath(folder, *foundRef, &isDirectory);
        if (status == noErr && !isDirectory) return dirNFErr;
        return static_cast<OSErr>(status);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
