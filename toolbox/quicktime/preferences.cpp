// The QuickTime preference store: one file of container bytes per preference type.
#include <toolbox/files.h>
#include <toolbox/quicktime_preferences.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace toolbox::quicktime {

namespace {

// ReadFile refuses anything longer, which bounds the memory that a stored preference can take.
constexpr long kLargestPreference = 1L << 20;

// The base folder of configuration files, by the XDG rules.
std::string ConfigurationFolder() {
    const char* configuration = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is tried instead.
    if (configuration != nullptr && configuration[0] == '/') return configuration;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.config";
    // Empty means there is nowhere to keep preferences; PreferenceFilePath passes it on and both
    // preference calls then return fnfErr.
    return {};
}

// Makes every missing folder of path (its last part included), private to the user.
OSErr MakeFolders(const std::string& path) {
    // The search starts at 1 to skip the leading slash, which would otherwise give an empty folder
    // name. For /home/u/.config it makes /home, then /home/u. A folder that already exists counts
    // as success, so another process may create it first.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return static_cast<OSErr>(OSStatusFromErrno(errno));
    // The loop stops at the last slash, so the final part is made here.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return static_cast<OSErr>(OSStatusFromErrno(errno));
    return noErr;
}

// Reads a whole file of at most kLargestPreference bytes.
OSErr ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    OSErr status = noErr;
    unsigned char buffer[4096];
    while (status == noErr) {
        ssize_t count = read(descriptor, buffer, sizeof buffer);
        // A signal interrupted the read before any byte arrived, so it is tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) status = static_cast<OSErr>(OSStatusFromErrno(errno));
        if (count <= 0) break;
        // Tested before appending, so bytes never grows past the limit; the error status then ends
        // the loop and the descriptor is still closed below.
        if (static_cast<long>(bytes.size()) + count > kLargestPreference)
            status = invalidAtomContainerErr;
        else
            bytes.insert(bytes.end(), buffer, buffer + count);
    }
    close(descriptor);
    return status;
}

// Writes bytes to path through a temporary file beside it.
OSErr WriteFileWhole(const std::string& path, const unsigned char* bytes, std::size_t size) {
    // The temporary file sits in the same folder so that rename stays within one file system and
    // replaces the old file in one step: a reader sees either the old preference or the new one.
    // mkostemp writes the name it chose into this string, which rename and unlink use later.
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    std::size_t written = 0;
    int error = 0;
    // write may take only part of the bytes, so each turn continues from written. An interrupted
    // call changes neither written nor error and is repeated.
    while (written < size && error == 0) {
        ssize_t count = write(descriptor, bytes + written, size - written);
        if (count < 0 && errno != EINTR) error = errno;
        if (count > 0) written += static_cast<std::size_t>(count);
    }
    // Closing can report a write failure that came late, so it is checked before the rename; an
    // earlier error is kept.
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    // After any failure, a failed rename included, the temporary file is removed and rename has
    // not replaced the old preference.
    if (error != 0) unlink(temporary.c_str());
    return static_cast<OSErr>(OSStatusFromErrno(error));
}

} // namespace

// The file of a preference type in the store.
std::string PreferenceFilePath(OSType preferenceType) {
    std::string folder = ConfigurationFolder();
    if (folder.empty()) return {};
    char name[32];
    // The type is spelled as eight hex digits because its four characters could include a slash or
    // unprintable bytes: 'abcd' gives 61626364.qtpref.
    std::snprintf(name, sizeof name, "%08X.qtpref", static_cast<unsigned>(preferenceType));
    return folder + "/ostrel/QuickTime/" + name;
}

} // namespace toolbox::quicktime

using toolbox::quicktime::PreferenceFilePath;

// Reads a stored preference into a new container.
OSErr GetQuickTimePreference(OSType preferenceType, QTAtomContainer* preferenceAtom) {
    if (preferenceAtom == nullptr) return paramErr;
    *preferenceAtom = nullptr;
    try {
        std::string path = PreferenceFilePath(preferenceType);
        if (path.empty()) return fnfErr;
        std::vector<unsigned char> bytes;
        if (OSErr status = toolbox::quicktime::ReadFile(path, bytes); status != noErr) return status;
        QTAtomContainer container = nullptr;
        // The handle gets its own copy of the bytes, so the vector can go when this call returns.
        if (OSErr status = PtrToHand(bytes.data(), &container, static_cast<Size>(bytes.size()));
            status != noErr)
            return status;
        // Reading the root checks the whole tree.
        if (QTGetAtomTypeAndID(container, kParentAtomIsContainer, nullptr, nullptr) != noErr) {
            // The caller receives the container only once it has passed the check, so here it must
            // be released.
            DisposeHandle(container);
            return invalidAtomContainerErr;
        }
        *preferenceAtom = container;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Stores a preference.
OSErr SetQuickTimePreference(OSType preferenceType, QTAtomContainer preferenceAtom) {
    // The container is checked before the disk is touched, so an invalid one leaves the stored
    // preference as it was.
    if (OSErr status = QTGetAtomTypeAndID(preferenceAtom, kParentAtomIsContainer, nullptr, nullptr);
        status != noErr)
        return status;
    try {
        std::string path = PreferenceFilePath(preferenceType);
        if (path.empty()) return fnfErr;
        // Cutting the path at its last slash leaves the folder, which must exist before the
        // temporary file can be made in it.
        if (OSErr status = toolbox::quicktime::MakeFolders(path.substr(0, path.rfind('/'))); status != noErr)
            return status;
        return toolbox::quicktime::WriteFileWhole(path,
                                                  reinterpret_cast<const unsigned char*>(*preferenceAtom),
                                                  static_cast<std::size_t>(GetHandleSize(preferenceAtom)));
    } catch (const std::bad_alloc&) {
        // Building the path strings can run out of memory; the exception becomes a result code
        // here so that it does not reach the caller.
        return memFullErr;
    }
}
