// The Finder stand-in's work on items: copy, move and trash over POSIX calls.
#include "appleevents/finder_items.h"

#include <toolbox/date_time.h>
#include <toolbox/files.h>
#include <toolbox/owned.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "files/path_ancestry.h"

namespace toolbox::appleevents {

namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;
// Names tried in the trash before giving up ("NAME", "NAME 2"... "NAME 9999").
constexpr int kMostTrashNames = 9999;

OSStatus FromErrno() {
    return OSStatusFromErrno(errno);
}

// The last name of a path.
std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// folder/name, with no doubled "/" after the root.
std::string Join(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int number = -1;
    ~Descriptor() {
        if (number >= 0) close(number);
    }
};

// Copies a regular file's bytes, permissions and dates to a new file target; created
// tells whether target was made.
OSStatus CopyFile(const std::string& source, const std::string& target, const struct stat& status,
                  bool& created) {
    Descriptor input, output;
    input.number = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (input.number < 0) return FromErrno();
    output.number = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (output.number < 0) return FromErrno();
    created = true;
    std::vector<char> block(kCopyBlock);
    for (;;) {
        ssize_t got = read(input.number, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FromErrno();
        if (got == 0) break;
        for (ssize_t written = 0; written < got;) {
            ssize_t put =
                write(output.number, block.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return FromErrno();
            written += put;
        }
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (fchmod(output.number, status.st_mode & 07777) != 0 || futimens(output.number, times) != 0)
        return FromErrno();
    if (close(output.number) != 0) {
        output.number = -1;
        return FromErrno();
    }
    output.number = -1;
    return noErr;
}

// The text a link holds.
OSStatus ReadLink(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return FromErrno();
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return noErr;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Copies source to the new path target: a link as a link, a folder with its contents, a
// file with its bytes; anything else is left out. created tells whether target was made.
OSStatus CopyTree(const std::string& source, const std::string& target, bool& created) {
    created = false;
    struct stat status;
    if (lstat(source.c_str(), &status) != 0) return FromErrno();
    if (S_ISLNK(status.st_mode)) {
        std::string text;
        if (OSStatus result = ReadLink(source, text); result != noErr) return result;
        if (symlink(text.c_str(), target.c_str()) != 0) return FromErrno();
        created = true;
        return noErr;
    }
    if (S_ISREG(status.st_mode)) return CopyFile(source, target, status, created);
    if (!S_ISDIR(status.st_mode)) return noErr;

    if (mkdir(target.c_str(), 0700) != 0) return FromErrno();
    created = true;
    OwnedDirectory folder(opendir(source.c_str()));
    if (!folder) return FromErrno();
    while (true) {
        errno = 0;
        struct dirent* entry = readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0) return FromErrno();
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool madeInner = false;
        if (OSStatus result = CopyTree(Join(source, name), Join(target, name), madeInner); result != noErr)
            return result;
    }
    if (chmod(target.c_str(), status.st_mode & 07777) != 0) return FromErrno();
    return noErr;
}

// Copies source to target, removing whatever it made when the copy fails.
OSStatus CopyWhole(const std::string& source, const std::string& target) {
    bool created = false;
    OSStatus result = CopyTree(source, target, created);
    if (result != noErr && created) {
        std::error_code ignored;
        std::filesystem::remove_all(target, ignored);
    }
    return result;
}

// True when an item (or a link) has that path.
bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Renames source to target unless target exists; across file systems copies and then
// deletes the source.
OSStatus MoveTo(const std::string& source, const std::string& target) {
    if (target == source) return dupFNErr;
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return noErr;
    int error = errno;
    if (error == EINVAL) {
        // A file system without RENAME_NOREPLACE: test first, then rename.
        if (Exists(target)) return dupFNErr;
        return rename(source.c_str(), target.c_str()) == 0 ? OSStatus{noErr} : FromErrno();
    }
    if (error != EXDEV) return OSStatusFromErrno(error);
    if (Exists(target)) return dupFNErr;
    if (OSStatus result = CopyWhole(source, target); result != noErr) return result;
    std::error_code removal;
    std::filesystem::remove_all(source, removal);
    return removal ? OSStatusFromErrno(removal.value()) : OSStatus{noErr};
}

// The checks every operation makes on its folder: a folder the source is not above.
OSStatus CheckFolder(const std::string& source, const std::string& folder) {
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) return FromErrno();
    if (!S_ISDIR(status.st_mode)) return dirNFErr;
    if (toolbox::files::IsInsideFolder(folder, source)) return paramErr;
    return noErr;
}

// The user's data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DataFolder() {
    const char* configured = std::getenv("XDG_DATA_HOME");
    if (configured != nullptr && configured[0] == '/') return configured;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share";
}

// Makes path and its missing parents as private folders.
OSStatus MakeFolders(const std::string& path) {
    std::error_code error;
    bool created = std::filesystem::create_directories(path, error);
    if (error) return OSStatusFromErrno(error.value());
    if (created && chmod(path.c_str(), 0700) != 0) return FromErrno();
    return noErr;
}

// A path escaped as a URL path: unreserved characters and "/" stay, every other byte
// becomes %XX.
std::string EscapePath(const std::string& path) {
    static constexpr char kHexadecimal[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char byte : path) {
        bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                    (byte >= '0' && byte <= '9') ||
                    std::string_view("-_.!~*'()/").find(static_cast<char>(byte)) != std::string_view::npos;
        if (keep) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            escaped += kHexadecimal[byte >> 4];
            escaped += kHexadecimal[byte & 0x0F];
        }
    }
    return escaped;
}

// The text of NAME.trashinfo for an item that was at path.
std::string TrashInfo(const std::string& path) {
    DateTimeRec now;
    GetTime(&now);
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return "[Trash Info]\nPath=" + EscapePath(path) + "\nDeletionDate=" + date + "\n";
}

// The n-th name tried for name in the trash: name, then "stem n.extension".
std::string TrashName(const std::string& name, int n) {
    if (n == 1) return name;
    std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    return name.substr(0, dot) + " " + std::to_string(n) + name.substr(dot);
}

// Writes all of text to a descriptor.
OSStatus WriteAll(int descriptor, const std::string& text) {
    for (std::size_t written = 0; written < text.size();) {
        ssize_t put = write(descriptor, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return FromErrno();
        written += static_cast<std::size_t>(put);
    }
    return noErr;
}

} // namespace

OSStatus CopyItemInto(const std::string& source, const std::string& folder, std::string& made) {
    try {
        if (OSStatus result = CheckFolder(source, folder); result != noErr) return result;
        std::string target = Join(folder, NameOf(source));
        if (Exists(target)) return dupFNErr;
        if (OSStatus result = CopyWhole(source, target); result != noErr) return result;
        made = target;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSStatus MoveItemInto(const std::string& source, const std::string& folder, std::string& made) {
    try {
        if (OSStatus result = CheckFolder(source, folder); result != noErr) return result;
        std::string target = Join(folder, NameOf(source));
        if (OSStatus result = MoveTo(source, target); result != noErr) return result;
        made = target;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Claims a name by creating its .trashinfo exclusively, then moves the item in; a failed
// move gives the name up again.
OSStatus TrashItem(const std::string& source, std::string& trashed) {
    try {
        std::string data = DataFolder();
        if (data.empty()) return fnfErr;
        std::string trash = data + "/Trash";
        if (toolbox::files::IsInsideFolder(trash, source)) return paramErr;
        for (const char* part : {"/files", "/info"})
            if (OSStatus result = MakeFolders(trash + part); result != noErr) return result;
        std::string name = NameOf(source);
        for (int n = 1; n <= kMostTrashNames; ++n) {
            std::string candidate = TrashName(name, n);
            std::string info = trash + "/info/" + candidate + ".trashinfo";
            Descriptor claim;
            claim.number = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (claim.number < 0 && errno == EEXIST) continue;
            if (claim.number < 0) return FromErrno();
            std::string target = trash + "/files/" + candidate;
            OSStatus result = Exists(target) ? OSStatus{dupFNErr} : WriteAll(claim.number, TrashInfo(source));
            if (result == noErr) result = MoveTo(source, target);
            if (result == dupFNErr) { // an item of the trash without its info: try the next name
                unlink(info.c_str());
                continue;
            }
            if (result != noErr) {
                unlink(info.c_str());
                return result;
            }
            trashed = target;
            return noErr;
        }
        return dupFNErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

} // namespace toolbox::appleevents
