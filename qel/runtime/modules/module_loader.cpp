// Loading KERNEL, the host's main module, imported libraries and plug-ins.
//
// Every function runs under the kernel writer lock; failures are raised on the writer.
// Library and plug-in names become file names, so a name with "/" or ".." is refused
// before any path is built, and every path lives in a bounded buffer.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "modules/bundles.h"
#include "modules/module_loader_compile.h"
#include "modules/module_loader_internal.h"
#include "modules/plugin_files.h"
#include "qel/errors.h"
#include "qel/modules.h"
#include "qel/names.h"
#include "qel/records.h"

using namespace qel;

// KERNEL's natives: the dispatcher of the kernel's own stub, when it is linked in.
extern "C" __attribute__((weak)) void KERNELMain(uint16_t selector, Machine* machine);

extern "C" {
// 1 makes fqLoadModule look for bundles, 0 for plain ".qel" files. fqLoadMain clears it when the
// host has no bundle.
uint8_t gqBundled = 1;
// Holds its final "/" when set. An empty string in any of these three folders makes fqFindFile
// pass over it.
char gqMainDirectory[kPathBufferSize] = "";
char gqModulesDirectory[kPathBufferSize] = "";
// The folder last given to fqFindFile, at first the main module's own; it is searched before the
// other two.
char gqRecentDirectory[kPathBufferSize] = "";
}

namespace {

// When not empty this wins over the folder found from the loaded library.
std::string kernelFolderOverride;
// Filled by the first fqKernelFolder call that needs it; empty means not yet found.
char kernelFolder[kPathBufferSize] = "";

// Failures are raised on the machine that holds the writer role, or on the main machine while
// there is no writer.
Machine* loaderMachine() {
    return gqKernel->writer != nullptr ? gqKernel->writer : gqKernel->mainMachine;
}

// Why the last bundle this thread loaded could not be: the loads of a thread run on its own
// machine, which the failure is raised on, so the record is the thread's own.
struct BundleFailureRecord {
    std::string bundle;
    std::string reason;
};
thread_local BundleFailureRecord bundleFailure;

// Records why the bundle at path cannot be loaded and raises 12 on the writer.
[[noreturn]] void refuseBundle(const std::string& path, const std::string& reason) {
    // The record is filled before the jump, since control does not come back here.
    bundleFailure = {path, reason};
    fqJump(loaderMachine(), kOutOfMemory);
}

void copyBounded(char* destination, size_t size, const std::string& text) {
    // The size includes the NUL, so a text of size - 1 bytes still fits. A longer one is refused
    // whole rather than cut, because a shortened path would name another file.
    if (text.size() >= size) fqJump(loaderMachine(), kRuntimeFailure);
    std::memcpy(destination, text.c_str(), text.size() + 1);
}

std::string withoutFinalSlash(std::string path) {
    // "/a/b//" becomes "/a/b", while "/" stays as it is because one character is always kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A name that may safely become part of a file name.
bool usableName(const char* name) {
    // Any ".." is refused, even inside a name such as "a..b". The empty name is refused too, as it
    // would leave a path of folder and extension only.
    size_t length = std::strlen(name);
    return length > 0 && length <= 255 && std::strchr(name, '/') == nullptr &&
           std::strstr(name, "..") == nullptr;
}

// The whole file; a failure raises errno on the writer. A file equal to a remembered
// checked stream (KERNEL.qel read again) answers that stream: the file is compared with it
// a piece at a time and takes no memory of its own.
std::shared_ptr<const std::vector<uint8_t>> readWholeFile(const char* path) {
    Machine* machine = loaderMachine();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    // EIO stands in when errno is 0, so the code raised is never 0.
    auto fail = [&] { fqJump(machine, errno != 0 ? errno : EIO); };
    if (file == nullptr) fail();
    // Reads go straight into their destination, without a buffer of the stream's own.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    if (std::fseek(file.get(), 0, SEEK_END) != 0) fail();
    long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) fail();
    // A size of exactly 0x7FFFFFFF bytes is still accepted; one more raises EFBIG before any
    // memory is taken.
    if (static_cast<unsigned long>(size) > 0x7FFFFFFFul) fqJump(machine, EFBIG);
    auto length = static_cast<size_t>(size);
    auto readInto = [&](uint8_t* destination, size_t n) {
        // A file that ends early can give a short read without setting errno, hence the EIO.
        if (n > 0 && std::fread(destination, 1, n, file.get()) != n) {
            if (errno == 0) errno = EIO;
            fail();
        }
    };

    // Only streams of exactly this length are candidates, which keeps every memcmp below inside
    // their data.
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> candidates = checkedStreamsOfSize(length);
    size_t compared = 0;
    uint8_t piece[4096];
    while (!candidates.empty() && compared < length) {
        size_t n = std::min(sizeof piece, length - compared);
        readInto(piece, n);
        // Taken before the erase, which may drop the last candidate. Every candidate still listed
        // has matched all bytes before compared, so any one of them can supply those bytes.
        std::shared_ptr<const std::vector<uint8_t>> matchedSoFar = candidates.front();
        std::erase_if(candidates, [&](const auto& candidate) {
            return std::memcmp(candidate->data() + compared, piece, n) != 0;
        });
        if (candidates.empty()) {
            // The file differs here: the bytes before come from a stream that matched them.
            auto data = std::make_shared<std::vector<uint8_t>>(length);
            // For a 10000-byte file that first differs in its second piece, 4096 bytes come from
            // the old stream, 4096 from piece and the last 1808 from the file. Nothing is read
            // twice.
            std::memcpy(data->data(), matchedSoFar->data(), compared);
            std::memcpy(data->data() + compared, piece, n);
            readInto(data->data() + compared + n, length - compared - n);
            return data;
        }
        compared += n;
    }
    // A candidate left here matched to the end and is shared, not copied. If there were none from
    // the start, the loop read nothing and the file is still at its beginning.
    if (!candidates.empty()) return candidates.front();
    auto data = std::make_shared<std::vector<uint8_t>>(length);
    readInto(data->data(), length);
    return data;
}

// The bound of native selectors the module's natives library announces.
uint32_t nativeCountOf(ModuleRecord* module) {
    // For a module FOO the symbol is "FOONativeCount", a 32-bit number in the library and not a
    // function. Without a bundle, a library or that symbol the count is kUnknownNativeCount.
    std::string name = std::string(module->name) + "NativeCount";
    auto* count = static_cast<const uint32_t*>(bundleSymbol(module->bundle, name));
    return count != nullptr ? *count : kUnknownNativeCount;
}

// Restores the writer's frame however the dispatcher call ends.
class FrameScope {
  public:
    // The new frame keeps the machine's current stack position and links to the frame before it,
    // which the destructor puts back.
    FrameScope(Machine* machine, ModuleRecord* module)
        : machine_(machine), frame_{machine->stack, machine->frame, module} {
        // The machine now points into this object, which is why it cannot be copied and must
        // outlive the dispatcher call.
        machine_->frame = &frame_;
    }
    ~FrameScope() { machine_->frame = frame_.previous; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

  private:
    Machine* machine_;
    CallFrame frame_;
};

// "cannot load %s" and kReportedErrors.
[[noreturn]] void refuseName(const char* name) {
    reportModelError(nullptr, -1, "cannot load %s", name);
    // The jump after this call makes sure that control never returns to the caller, even if the
    // test itself comes back.
    fqTestKernelError();
    fqJump(loaderMachine(), kReportedErrors);
}

// Loads a plug-in in the order open, find dispatcher, read stream, run. A failed open has nothing
// to undo; any later failure goes through the handler below, which closes the bundle.
void loadBundleModule(ModuleRecord* module, const char* folder) {
    Machine* machine = loaderMachine();
    char path[kPathBufferSize];
    fqFindFile(path, sizeof path, folder, module->name, kPluginExtension);
    std::string bundlePath = withoutFinalSlash(path);
    std::string library = pluginLibrary(bundlePath, module->name);
    std::string error;
    Bundle* bundle = openBundle(bundlePath, pluginResources(bundlePath), library, &error);
    if (bundle == nullptr) refuseBundle(bundlePath, error);
    // Set before the stream is read, because fqReadResource finds the resources and the native
    // count through module->bundle.
    module->bundle = bundle;
    fqProtect(
        machine,
        [&] {
            // Looked up before the stream is read, so a library without "<Name>Main" is refused
            // before any of the module's items are made.
            auto* dispatcher = reinterpret_cast<Dispatcher>(
                bundleSymbol(bundle, std::string(module->name) + "Main", &error));
            if (dispatcher == nullptr) refuseBundle(bundlePath, error);
            module->dispatcher = dispatcher;
            module->path = fqCreateName(bundlePath.c_str());
            fqReadResource(module);
            // Comes last: the dispatcher is first called when the module's contents have been
            // read.
            fqPokeModule(module);
        },
        [&](int32_t code) {
            // The dispatcher is an address inside the library, so it is cleared before closeBundle
            // can unload that code. The original failure code is then raised again.
            module->dispatcher = nullptr;
            module->bundle = nullptr;
            closeBundle(bundle);
            fqJump(machine, code);
        });
}

// Loads "<Name>.qel" directly, with natives from a library in the same folder. Unlike a bundle, a
// module here may have no natives and then keeps a null dispatcher.
void loadDevelopmentModule(ModuleRecord* module, const char* folder) {
    Machine* machine = loaderMachine();
    char path[kPathBufferSize];
    fqFindFile(path, sizeof path, folder, module->name, ".qel");
    // fqReadQel opens module->path, so the path must be set before the protected part runs.
    module->path = fqCreateName(path);
    char directory[kPathBufferSize];
    char name[kPathBufferSize];
    fqSplitPath(machine, path, directory, name, nullptr, sizeof directory);
    // The file found may spell the name in other letter case; the module takes its spelling.
    if (fqCompareName(name, module->name) == 0) module->name = fqCreateName(name);
    // Natives are optional here: without "<Name>.so" the module loads without them.
    std::string library = std::string(directory) + module->name + ".so";
    Bundle* natives = nullptr;
    if (access(library.c_str(), F_OK) == 0)
        natives = openBundle(withoutFinalSlash(directory), directory, library);
    module->bundle = natives;
    fqProtect(
        machine,
        [&] {
            // Here the stream is read before the dispatcher is looked up. The native count is
            // already available, since module->bundle was set above.
            fqReadQel(module);
            if (natives != nullptr) {
                auto* dispatcher =
                    reinterpret_cast<Dispatcher>(bundleSymbol(natives, std::string(module->name) + "Main"));
                if (dispatcher == nullptr) fqJump(machine, kRuntimeFailure);
                module->dispatcher = dispatcher;
            }
            fqPokeModule(module);
        },
        [&](int32_t code) {
            module->dispatcher = nullptr;
            module->bundle = nullptr;
            if (natives != nullptr) closeBundle(natives);
            fqJump(machine, code);
        });
}

// The folder of the executable the host runs, for development mode.
std::string executablePath(int32_t argc, const char* const* argv) {
    char resolved[PATH_MAX];
    if (argc > 0 && argv != nullptr && argv[0] != nullptr && argv[0][0] != 0) {
        const char* program = argv[0];
        // A program name with "/" is used as a path without searching PATH. If it cannot be
        // resolved, the name is returned as given.
        if (std::strchr(program, '/') != nullptr)
            return realpath(program, resolved) != nullptr ? resolved : program;
        const char* search = std::getenv("PATH");
        std::string entries = search != nullptr ? search : "";
        size_t from = 0;
        // "<=" lets the loop also see an empty entry after a final colon. For "/a::/b" it visits
        // "/a", an empty entry that is skipped, and "/b".
        while (from <= entries.size()) {
            size_t colon = entries.find(':', from);
            std::string entry =
                entries.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
            if (!entry.empty()) {
                std::string candidate = entry + (entry.back() == '/' ? "" : "/") + program;
                struct stat status {};
                // The first folder with a regular file of that name wins; a folder of the same
                // name is passed over.
                if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode))
                    return realpath(candidate.c_str(), resolved) != nullptr ? resolved : candidate;
            }
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
    }
    // No usable argv[0]: the running executable itself.
    ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    // readlink writes no NUL, so one byte was kept free for the one added below. An empty result
    // makes fqLoadMain raise kOutOfMemory.
    if (n <= 0) return "";
    resolved[n] = 0;
    return resolved;
}

// The main module's path and the folders looked in for the libraries it imports: its
// own folder, and the "modules" folder beside it.
void placeMainModule(ModuleRecord* module, const std::string& path) {
    module->openCount = 1;
    module->path = fqCreateName(path.c_str());
    // "/opt/app/tool.qel" gives "/opt/app/" as main folder and "/opt/app/modules" beside it. The
    // slash is kept so that "modules" can simply be appended. A path without a slash leaves the
    // main folder empty.
    size_t slash = path.rfind('/');
    copyBounded(gqMainDirectory, kPathBufferSize,
                slash == std::string::npos ? "" : path.substr(0, slash + 1));
    copyBounded(gqModulesDirectory, kPathBufferSize, std::string(gqMainDirectory) + "modules");
    copyBounded(gqRecentDirectory, kPathBufferSize, gqMainDirectory);
}

} // namespace

namespace qel {

// Builds the main module from a stream already in memory. It neither sets a dispatcher nor calls
// one, so running the module is left to the caller.
ModuleRecord* loadMainImage(const char* name, const char* bundlePath, std::span<const uint8_t> image) {
    ModuleRecord* module = fqCreateModule(name);
    if (bundlePath != nullptr) {
        std::string path = withoutFinalSlash(bundlePath);
        // With an empty library path nothing is opened by the dynamic loader, so this cannot
        // return null.
        module->bundle = openBundle(path, path + "/Contents/Resources", "");
        placeMainModule(module, path);
    } else {
        // No folder of its own (the loader's folders stay empty): its libraries are looked
        // for where the kernel's loader looks.
        module->openCount = 1;
        module->path = fqCreateName("");
    }
    fqReadModuleData(module, image.data(), image.size(), nativeCountOf(module));
    return module;
}

// Null and "" both remove the override. The found folder is forgotten as well, so the next
// fqKernelFolder call works it out again.
void setKernelFolder(const char* folder) {
    kernelFolderOverride = folder != nullptr ? folder : "";
    kernelFolder[0] = 0;
}

void clearBundleFailure() {
    bundleFailure = {};
}

// Returns the search folders and the mode to their starting values; the kernel folder and its
// override are left alone.
void resetLoader() {
    gqBundled = 1;
    gqMainDirectory[0] = 0;
    gqModulesDirectory[0] = 0;
    gqRecentDirectory[0] = 0;
}

// Deletes what a module has registered, then the module itself. The records go first because they
// are picked out by their module pointer.
void withdrawModule(ModuleRecord* module) {
    KernelRecord* kernel = gqKernel;
    forEachRecord(kernel->classes, [&](ClassRecord* r) {
        if (r->module == module) fqDeleteClass(r);
    });
    forEachRecord(kernel->messages, [&](MessageRecord* r) {
        if (r->module == module) fqDeleteMessage(r);
    });
    forEachRecord(kernel->programs, [&](ProgramRecord* r) {
        if (r->module == module) fqDeleteProgram(r);
    });
    forEachRecord(kernel->variables, [&](VariableRecord* r) {
        if (r->module == module) fqDeleteVariable(r);
    });
    // A loader that failed has already closed its bundle and set this to null, so the bundle is
    // closed here only if it is still held.
    if (module->bundle != nullptr) closeBundle(module->bundle);
    module->bundle = nullptr;
    fqDeleteModule(module);
}

} // namespace qel

extern "C" {

const char* fqKernelFolder() {
    if (!kernelFolderOverride.empty()) return kernelFolderOverride.c_str();
    if (kernelFolder[0] == 0) {
        Dl_info info{};
        // Asks the dynamic loader which file holds this very function; that file's folder is the
        // kernel folder.
        if (dladdr(reinterpret_cast<void*>(&fqKernelFolder), &info) != 0 && info.dli_fname != nullptr) {
            char resolved[PATH_MAX];
            std::string library = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
            size_t slash = library.rfind('/');
            // A library directly under "/" needs its own case, as cutting before the slash would
            // give an empty string, which means "not found" here.
            std::string folder = slash == std::string::npos ? "."
                                 : slash == 0               ? "/"
                                                            : library.substr(0, slash);
            // A folder too long for the buffer leaves it empty, and fqLoadKernel refuses an empty
            // folder.
            if (folder.size() < sizeof kernelFolder)
                std::memcpy(kernelFolder, folder.c_str(), folder.size() + 1);
        }
    }
    return kernelFolder;
}

int32_t fqExistsFile(char* path, size_t pathSize) {
    struct stat status {};
    if (stat(path, &status) != 0) return 0;
    size_t length = std::strlen(path);
    // A path ending in ".bundle" must be a folder; any other must be a regular file that can be
    // read.
    bool wantsFolder = length >= 7 && std::strcmp(path + length - 7, ".bundle") == 0;
    if (wantsFolder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode) || access(path, R_OK) != 0)
        return 0;
    char resolved[PATH_MAX];
    // On success path may be rewritten to its resolved form, which can spell the name differently.
    // If that does not fit in pathSize, path stays as given and still counts as found.
    if (realpath(path, resolved) != nullptr && std::strlen(resolved) < pathSize) std::strcpy(path, resolved);
    return 1;
}

// With a folder the path is built there without checking that the file exists, and the folder is
// remembered for later searches. Without one, the first folder that has the file wins.
void fqFindFile(char* result, size_t resultSize, const char* folder, const char* name,
                const char* extension) {
    Machine* machine = loaderMachine();
    if (folder != nullptr) {
        copyBounded(gqRecentDirectory, kPathBufferSize, folder);
        fqMakePath(machine, result, resultSize, folder, name, extension);
        return;
    }
    for (const char* candidate : {gqRecentDirectory, gqMainDirectory, gqModulesDirectory}) {
        if (candidate[0] == 0) continue;
        fqMakePath(machine, result, resultSize, candidate, name, extension);
        if (fqExistsFile(result, resultSize)) return;
    }
    // The last resort is not checked either: if the file is missing there too, the caller's
    // attempt to open it fails.
    fqMakePath(machine, result, resultSize, fqKernelFolder(), name, extension);
}

// The pointers lead into this thread's record and hold only until its next load clears or replaces
// it.
QelBundleFailure fqBundleFailure() {
    return {bundleFailure.bundle.c_str(), bundleFailure.reason.c_str()};
}

void fqReadResource(ModuleRecord* module) {
    if (module->bundle == nullptr) refuseBundle(module->name, std::string("no bundle holds ") + module->name);
    // A stream embedded in the bundle takes precedence, and the resources folder is then not
    // looked at.
    if (auto embedded = embeddedModule(module->bundle); embedded != nullptr) {
        readModuleStream(module, embedded, nativeCountOf(module));
        return;
    }
    std::string path = module->bundle->resources + "/" + module->name + ".qel";
    // A missing file is reported as a bundle failure with its path. Failures after this point are
    // raised as errno by readWholeFile.
    if (access(path.c_str(), F_OK) != 0)
        refuseBundle(module->bundle->path, path + ": " + std::strerror(errno));
    readModuleStream(module, readWholeFile(path.c_str()), nativeCountOf(module));
}

void fqReadQel(ModuleRecord* module) {
    readModuleStream(module, readWholeFile(module->path), nativeCountOf(module));
}

void fqPokeModule(ModuleRecord* module) {
    if (module->dispatcher == nullptr) return;
    Machine* machine = loaderMachine();
    // The dispatcher runs with a frame that names this module. The scope ends after the call and
    // takes the frame off again.
    FrameScope frame(machine, module);
    module->dispatcher(0, machine);
}

ModuleRecord* fqLoadKernel() {
    Machine* machine = loaderMachine();
    ModuleRecord* module = fqCreateModule("KERNEL");
    std::string folder = fqKernelFolder();
    if (folder.empty()) fqJump(machine, kOutOfMemory);
    module->bundle = openBundle(folder, folder, "");
    module->path = fqCreateName(folder.c_str());
    // The weak symbol has a null address when the stub is not linked in; fqPokeModule then does
    // nothing.
    module->dispatcher = KERNELMain != nullptr ? KERNELMain : nullptr;
    fqReadResource(module);
    // Binding needs the records that the read has just made, and comes before the dispatcher's
    // first call.
    fqBindKernel(module);
    fqPokeModule(module);
    return module;
}

ModuleRecord* fqLoadMain(const char* name, const char* bundlePath, Dispatcher dispatcher, int32_t argc,
                         const char* const* argv) {
    Machine* machine = loaderMachine();
    ModuleRecord* module = fqCreateModule(name);
    std::string path;
    if (bundlePath != nullptr) {
        path = withoutFinalSlash(bundlePath);
        struct stat status {};
        if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) fqJump(machine, kOutOfMemory);
        module->bundle = openBundle(path, path + "/Contents/Resources", "");
    } else {
        path = executablePath(argc, argv);
        if (path.empty()) fqJump(machine, kOutOfMemory);
        // "/opt/app/tool" is looked for as "/opt/app/tool.qel". Clearing gqBundled sends later
        // imports to loadDevelopmentModule.
        path += ".qel";
        gqBundled = 0;
    }
    module->dispatcher = dispatcher;
    // Must come before the read: fqReadQel opens the path set here, and imported libraries are
    // searched for in these folders.
    placeMainModule(module, path);
    if (bundlePath != nullptr)
        fqReadResource(module);
    else
        fqReadQel(module);
    fqPokeModule(module);
    return module;
}

void fqLoadModule(ModuleRecord* module, const char* folder) {
    // Cleared first, so that a failure without a bundle reason, such as a refused name, does not
    // show the reason of an earlier load.
    clearBundleFailure();
    if (!usableName(module->name)) refuseName(module->name);
    if (gqBundled)
        loadBundleModule(module, folder);
    else
        loadDevelopmentModule(module, folder);
}

ModuleRecord* fqLoadLibrary(const char* name) {
    Machine* machine = loaderMachine();
    if (ModuleRecord* found = fqGetModule(name); found != nullptr) {
        // A module is registered before it is read, so one found with null references is still
        // being loaded. Returning it would hand out a module without its slots, so the import is
        // reported as circular.
        if (found->references != nullptr) return found;
        reportModelError(nullptr, -1, "%s imports itself", found->name);
        fqTestKernelError();
        fqJump(machine, kReportedErrors);
    }
    if (!usableName(name)) refuseName(name);
    ModuleRecord* module = fqCreateModule(name);
    fqProtect(
        machine, [&] { fqLoadModule(module, nullptr); },
        [&](int32_t code) {
            // Each library in a chain of imports adds its own message: if A imports B and B fails,
            // B is reported first and then A. The half-made module is withdrawn, so a later import
            // can try again.
            reportModelError(nullptr, -1, "cannot load %s", name);
            withdrawModule(module);
            fqJump(machine, code);
        });
    return module;
}

} // extern "C"
