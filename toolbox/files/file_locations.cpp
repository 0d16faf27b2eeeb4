// File locations over paths: making them, creating and deleting what they name, and
// replacing a file's contents in one step (see file_locations.h).
#include <toolbox/file_locations.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// An OSErr from the errno of a failed call.
OSErr StatusOfErrno() {
    // Reads errno when called, so no call that may change errno can come between the failure and
    // this.
    return static_cast<OSErr>(OSStatusFromErrno(errno));
}

// True for a name of exactly one item.
bool IsItemName(std::string_view name) {
    // The 255-byte limit lets MakeLocationFromPath store the length in a UInt8 uncut.
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The path of the item a location names, or an error.
OSErr ItemPath(const FSSpec* location, std::string& path) {
    if (location == nullptr) return paramErr;
    return toolbox::files::PathFromLocation(*location, path);
}

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        // ReplaceFileWith closes early and sets fd to -1, so the descriptor is not closed twice.
        if (fd >= 0) ::close(fd);
    }
};

// Writes all of bytes to fd.
bool WriteAll(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write sets no errno; EIO makes the caller's StatusOfErrno give ioErr instead
        // of reading a stale value.
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        // A short write leaves the rest for the next round: 4 of 10 bytes written leaves 6.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a new temporary file beside path, ".<name>.<six letters>", with mode 0666 less
// the umask; answers its descriptor (or -1 with errno) and its path.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    // Without a slash, npos + 1 wraps to 0, so the folder part is empty and the name starts at 0.
    // Cutting the name to 200 bytes keeps the result within 255: 1 + 200 + 1 + 6 = 208. "/a/b.txt"
    // gives "/a/.b.txt." before the letters.
    const std::string prefix = path.substr(0, slash + 1) + "." + path.substr(slash + 1, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter sets threads of one process apart, the pid and clock set processes apart. A
        // clash is still possible; O_EXCL below settles it.
        unsigned seed = counter.fetch_add(1) * 2654435761u ^ static_cast<unsigned>(::getpid()) ^
                        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::string letters;
        for (int index = 0; index < 6; ++index, seed /= 26)
            letters.push_back(static_cast<char>('a' + seed % 26));
        temporary = prefix + letters;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is tried again. After 100 clashes errno is still EEXIST, which
        // callers report as dupFNErr.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

OSErr FSpCreate(const FSSpec* location, OSType, OSType, SInt16) {
    std::string path;
    if (OSErr status = ItemPath(location, path); status != noErr) return status;
    // O_EXCL makes an existing item fail with EEXIST, hence dupFNErr, rather than be opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return StatusOfErrno();
    ::close(fd);
    return noErr;
}

OSErr FSpDirCreate(const FSSpec* location, SInt16, SInt32* createdDirID) {
    std::string path;
    if (OSErr status = ItemPath(location, path); status != noErr) return status;
    if (::mkdir(path.c_str(), 0777) != 0) return StatusOfErrno();
    // Folders have no numeric ID here; 0 is the one dirID that FSMakeFSSpec accepts.
    if (createdDirID != nullptr) *createdDirID = 0;
    return noErr;
}

OSErr FSpDelete(const FSSpec* location) {
    std::string path;
    if (OSErr status = ItemPath(location, path); status != noErr) return status;
    struct stat status {};
    // lstat judges a link itself, so a link to a folder is unlinked and its target stays. A folder
    // that still has items fails in rmdir and gives fBsyErr.
    if (::lstat(path.c_str(), &status) != 0) return StatusOfErrno();
    const int result = S_ISDIR(status.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    return result == 0 ? OSErr{noErr} : StatusOfErrno();
}

namespace toolbox::files {

OSErr MakeLocationFromPath(std::string_view path, FSSpec& location, bool* exists) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return bdNamErr;
    // A path to an existing item: its canonical folder and name.
    FSRef item;
    // Declared outside the if because path becomes a view into it and is used to the end.
    std::string canonical;
    // "/" has no item name, so it takes the other branch and is refused by IsItemName.
    if (MakeRefFromPath(path, item) == noErr && PathFromRef(item, canonical) == noErr && canonical != "/") {
        path = canonical;
    } else {
        // A new folder may be written "new/"; a lone "/" is kept.
        while (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "a" lies in ".", "/a" in "/", and "/x/a" in "/x".
    const std::string folder = slash == std::string_view::npos ? "."
                               : slash == 0                    ? "/"
                                                               : std::string(path.substr(0, slash));
    if (!IsItemName(name)) return bdNamErr;
    bool folderIsFolder = false;
    // The item may be absent but its folder must exist. The parent may already be overwritten when
    // this fails, so location counts only on noErr.
    if (MakeRefFromPath(folder, location.parent, &folderIsFolder) != noErr || !folderIsFolder)
        return bdNamErr;
    location.nameLength = static_cast<UInt8>(name.size());
    std::memset(location.name, 0, sizeof location.name);
    std::memcpy(location.name, name.data(), name.size());
    // lstat counts a link whose target is gone as existing.
    if (exists != nullptr) {
        std::string itemPath;
        struct stat status {};
        *exists = PathFromLocation(location, itemPath) == noErr && ::lstat(itemPath.c_str(), &status) == 0;
    }
    return noErr;
}

OSErr PathFromLocation(const FSSpec& location, std::string& path) {
    const std::string_view name(location.name, location.nameLength);
    // Checked again because a caller can fill an FSSpec by hand; a name with a slash would leave
    // the folder.
    if (!IsItemName(name)) return paramErr;
    std::string folder;
    if (OSStatus status = PathFromRef(location.parent, folder); status != noErr)
        return static_cast<OSErr>(status);
    path = folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
    return noErr;
}

// Until the rename, path keeps its old contents, so a reader sees the old file or the new one, not
// a half-written one. The write callback must leave fd open, as it is still synced and closed
// here.
OSErr ReplaceFileWith(const FSSpec& location, const std::function<OSErr(int fd)>& write) {
    std::string path;
    if (OSErr status = PathFromLocation(location, path); status != noErr) return status;
    struct stat existing {};
    const bool replacing = ::stat(path.c_str(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode)) return notAFileErr;

    std::string temporary;
    Descriptor file;
    file.fd = CreateTemporaryBeside(path, temporary);
    if (file.fd < 0) return StatusOfErrno();
    OSErr status = write(file.fd);
    // A replaced file passes on its permission bits, e.g. mode 0100600 & 07777 = 0600; a new one
    // keeps those from creation. fsync comes before the rename so that the name does not reach
    // disk ahead of the data.
    if (status == noErr &&
        ((replacing && ::fchmod(file.fd, existing.st_mode & 07777) != 0) || ::fsync(file.fd) != 0))
        status = StatusOfErrno();
    if (status == noErr) {
        // Closed before the rename because close can report a late write error, which must leave
        // the old file in place.
        const int closed = ::close(file.fd);
        file.fd = -1;
        if (closed != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) status = StatusOfErrno();
    }
    // The status was taken from errno before this unlink, which may change errno.
    if (status != noErr) ::unlink(temporary.c_str());
    return status;
}

OSErr ReplaceFileContents(const FSSpec& location, std::span<const unsigned char> bytes) {
    return ReplaceFileWith(location,
                           [&](int fd) { return WriteAll(fd, bytes) ? OSErr{noErr} : StatusOfErrno(); });
}

} // namespace toolbox::files
