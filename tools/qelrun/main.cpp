// qelrun: compiles a qel program and runs it as a host's main module.
//
//   qelrun [-L FOLDER]... PROGRAM.q [ARG...]
//
// PROGRAM.q is compiled as qelc compiles it (against the KERNEL.qel beside libqel), in
// this process or by the compiler $QELC names, and its module is then run as the main
// module, with ARG... as the program's arguments. A program compiled in this process is
// run from memory: its bundle is never written, and without -L it has no folder at all.
// Otherwise the bundle lies in a temporary folder, whose "modules" folder links the
// libraries (compiled modules, plug-in bundles) of the -L folders, which are looked in
// both when compiling and when running. The status is 0 when the run ends with error 0 (a
// cancel included), and nothing is printed. Any other error is printed on one line as
// "error <decimal> (0x<hex>)", followed by the code's name where the kernel has one, "at
// FILE:LINE" of the send that raised it (the program is compiled with line marks), "(sent
// from FILE:LINE)" when that send lies in a module the program entered (a KERNEL method)
// and, for a message the receiver does not understand, "message M not understood by
// CLASS"; the status is then 1.

#include <dirent.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/module_loader_compile.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/reports.h"

extern char** environ;

namespace {

constexpr uint32_t kMemory = 8u << 20;
constexpr uint32_t kNextMemory = 8u << 20;
constexpr uint32_t kKernelHeap = 1u << 20;
constexpr uint32_t kMachineHeap = 1u << 20;
constexpr uint32_t kStack = 256u << 10;

// The folder for temporary files: $TMPDIR (or $TMP, $TEMP, $TEMPDIR), else /tmp.
std::string temporaryDirectory() {
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
    return "/tmp";
}

// nftw visitor removing each entry (symbolic links themselves, folders after their contents).
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

// A temporary folder removed with everything in it when the run ends. Plain system calls:
// a run that takes milliseconds notices the start-up of the file system library.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = temporaryDirectory();
        if (pattern.back() != '/') pattern += '/';
        pattern += "qelrun-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        // Links to library folders are removed, never followed.
        if (!path_.empty() && rmdir(path_.c_str()) != 0)
            nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Runs $QELC; answers true when it compiled the source into output.
bool compileWith(const char* compiler, const std::string& source, const std::string& output,
                 const std::vector<std::string>& libraries) {
    std::vector<std::string> words = {compiler, "--main", "--kernel", fqKernelFolder(), "-o", output};
    for (const std::string& folder : libraries) {
        words.push_back("-L");
        words.push_back(folder);
    }
    words.push_back(source);
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, compiler, nullptr, nullptr, arguments.data(), environ) != 0) {
        std::fprintf(stderr, "qelrun: cannot start '%s'\n", compiler);
        return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The compiler $QELC names, or null when the program is compiled in this process.
const char* outsideCompiler() {
    const char* compiler = std::getenv("QELC");
    return compiler != nullptr && *compiler != '\0' ? compiler : nullptr;
}

// Compiles the source into image in this process, in a compiler kernel of its own (what
// qelc does, without starting it).
bool compileHere(const std::string& source, std::vector<uint8_t>& image,
                 const std::vector<std::string>& libraries) {
    qel::SourceCompilation compilation{source, "", "", libraries, nullptr};
    compilation.kernelFollows = true;
    compilation.image = &image;
    return qel::compileSourceFileAlone(compilation) == 0;
}

// The extension of a file name with its dot ("" for none, and for a name that is all
// extension, like ".qel").
std::string_view extensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

// The program's name: the source's file name without its extension. Plain string work:
// the file system library would add its share of the C++ library to every start.
std::string programName(std::string_view source) {
    size_t slash = source.rfind('/');
    std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
    if (name == "." || name == "..") return std::string(name);
    return std::string(name.substr(0, name.size() - extensionOf(name).size()));
}

// Makes the libraries of the given folders visible to the run: the kernel looks for
// libraries in the "modules" folder beside the main bundle, so each bundle, compiled
// module and natives library found there gets a link in it (to its absolute path).
bool linkLibraries(const std::string& modules, const std::vector<std::string>& libraries) {
    if (mkdir(modules.c_str(), 0777) != 0) return false;
    std::string workingFolder;
    if (char* here = getcwd(nullptr, 0); here != nullptr) {
        workingFolder = here;
        std::free(here);
    }
    for (const std::string& folder : libraries) {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
        if (listing == nullptr) return false;
        std::string base = folder.front() == '/' ? folder : workingFolder + "/" + folder;
        if (base.back() != '/') base += '/';
        while (const dirent* entry = readdir(listing.get())) {
            std::string_view extension = extensionOf(entry->d_name);
            if (extension != ".bundle" && extension != ".qel" && extension != ".so") continue;
            std::string link = modules + "/" + entry->d_name;
            if (symlink((base + entry->d_name).c_str(), link.c_str()) != 0) return false;
        }
    }
    return true;
}

int failToLink(const std::string& folder) {
    std::fprintf(stderr, "qelrun: cannot link the libraries into '%s/modules'\n", folder.c_str());
    return 1;
}

// What the kernel told of the run's failure.
struct FailureReport {
    bool told = false;
    int32_t code = 0;
    std::string codeName;
    std::string file;
    int32_t line = 0;
    std::string callerFile;
    int32_t callerLine = 0;
    std::string message;
    std::string receiverClass;
};

FailureReport gFailure;

void rememberFailure(const QelFailure* failure) {
    gFailure.told = true;
    gFailure.code = failure->code;
    gFailure.codeName = failure->codeName != nullptr ? failure->codeName : "";
    gFailure.file = failure->file != nullptr ? failure->file : "";
    gFailure.line = failure->line;
    gFailure.callerFile = failure->callerFile != nullptr ? failure->callerFile : "";
    gFailure.callerLine = failure->callerLine;
    gFailure.message = failure->message != nullptr ? failure->message : "";
    gFailure.receiverClass = failure->receiverClass != nullptr ? failure->receiverClass : "";
}

// Prints the code, then what the kernel told of it, on one line.
int fail(int32_t code) {
    std::string text = "error " + std::to_string(code);
    char hexadecimal[16];
    std::snprintf(hexadecimal, sizeof hexadecimal, " (0x%08X)", static_cast<unsigned>(code));
    text += hexadecimal;
    if (gFailure.told && gFailure.code == code) {
        if (!gFailure.codeName.empty()) text += " " + gFailure.codeName;
        if (!gFailure.file.empty()) text += " at " + gFailure.file + ":" + std::to_string(gFailure.line);
        if (!gFailure.callerFile.empty())
            text += " (sent from " + gFailure.callerFile + ":" + std::to_string(gFailure.callerLine) + ")";
        if (!gFailure.message.empty())
            text += ": message " + gFailure.message + " not understood by " + gFailure.receiverClass;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> libraries;
    int first = 1;
    while (first + 1 < argc && std::strcmp(argv[first], "-L") == 0) {
        libraries.push_back(argv[first + 1]);
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: qelrun [-L FOLDER]... PROGRAM.q [ARG...]\n");
        return 2;
    }
    std::string source = argv[first];
    std::string name = programName(source);
    if (name.empty()) {
        std::fprintf(stderr, "qelrun: '%s' names no program\n", source.c_str());
        return 2;
    }
    std::vector<const char*> arguments(argv + first + 1, argv + argc);
    const char* const* argumentList = arguments.empty() ? nullptr : arguments.data();
    int32_t argumentCount = static_cast<int32_t>(arguments.size());
    const char* compiler = outsideCompiler();
    std::vector<uint8_t> image;
    if (compiler == nullptr && !compileHere(source, image, libraries)) return 1;
    fqSetFailureListener(rememberFailure);
    int32_t code = 0;
    if (compiler == nullptr && libraries.empty()) {
        // Nothing to put in a folder: the program runs with none of its own, its imports
        // looked for where the kernel looks (as they were in an empty temporary folder).
        code = qel::runMainImage(kMemory, kNextMemory, kKernelHeap, kMachineHeap, kStack, name.c_str(),
                                 nullptr, image, argumentCount, argumentList);
        return code == 0 ? 0 : fail(code);
    }
    TemporaryFolder folder;
    if (folder.path().empty()) {
        std::fprintf(stderr, "qelrun: cannot make a temporary folder\n");
        return 1;
    }
    std::string bundle = folder.path() + "/" + name + ".bundle";
    if (compiler != nullptr) {
        std::string resources = bundle + "/Contents/Resources";
        if (mkdir(bundle.c_str(), 0777) != 0 || mkdir((bundle + "/Contents").c_str(), 0777) != 0 ||
            mkdir(resources.c_str(), 0777) != 0) {
            std::fprintf(stderr, "qelrun: cannot make '%s'\n", resources.c_str());
            return 1;
        }
        if (!compileWith(compiler, source, resources + "/" + name + ".qel", libraries)) return 1;
        if (!linkLibraries(folder.path() + "/modules", libraries)) return failToLink(folder.path());
        code = fqRunMain(kMemory, kNextMemory, kKernelHeap, kMachineHeap, kStack, name.c_str(),
                         bundle.c_str(), nullptr, argumentCount, argumentList);
    } else {
        if (!linkLibraries(folder.path() + "/modules", libraries)) return failToLink(folder.path());
        code = qel::runMainImage(kMemory, kNextMemory, kKernelHeap, kMachineHeap, kStack, name.c_str(),
                                 bundle.c_str(), image, argumentCount, argumentList);
    }
    return code == 0 ? 0 : fail(code);
}
