// The loaders of the KERNEL object: documents (LoadFile, LoadFileBuffer), scripts
// (LoadScript) and plug-ins (LoadPlugin).
//
// Each load runs under the writer side of the kernel lock with the chunk mutex held:
// module, parser, parse, compile, link, parser deleted. A document links into the calling
// machine's heap, answers its main value and leaves no module behind; a script links into
// the kernel heap and stays loaded, like a plug-in. Whatever raises on the way, the parser
// and the half-made module go, the kernel collector reclaims their chunks, the writer side
// is given back exactly as it was taken, and the same code reaches the caller.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interpreter/compiled_routines.h"
#include "interpreter/routine_quickening.h"
#include "memory/chunks_internal.h"
#include "modules/module_loader_internal.h"
#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/compiler.h"
#include "qel/handles.h"
#include "qel/kernel.h"
#include "qel/memory.h"
#include "qel/modules.h"
#include "qel/names.h"
#include "qel/parser.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

constexpr int32_t kLoaderPath = 1024; // a path of up to 1023 bytes and its NUL

LoaderProgressObserver progressObserver = nullptr;
void* progressContext = nullptr;

// Sends a progress text to the report sink and to a watching test.
void reportLoaderProgress(const char* format, ...) QEL_PRINTF(1, 2);
void reportLoaderProgress(const char* format, ...) {
    char text[kLoaderPath + 64];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    fqReportProgress("%s", text);
    if (progressObserver != nullptr) progressObserver(progressContext, text);
}

// The writer side for one load, re-entrant inside a KERNEL.Lock section. The chunk
// mutex comes with the outermost writer hold; inside a Lock section qel code gave it up,
// so the load takes it for itself and gives it back before the writer hold.
class WriterSection {
  public:
    explicit WriterSection(Machine* machine) : machine(machine) {
        fqLockKernelWriter(machine);
        if (gqChunkMachine != machine) {
            fqLockChunk(machine);
            ownsChunk = true;
        }
    }
    ~WriterSection() {
        if (ownsChunk) fqUnlockChunk(machine);
        fqUnlockKernelWriter(machine);
    }
    WriterSection(const WriterSection&) = delete;
    WriterSection& operator=(const WriterSection&) = delete;

  private:
    Machine* machine;
    bool ownsChunk = false;
};

// The text of STRING argument n as a path; longer than 1023 bytes or not a STRING raises.
void pathArgument(Machine* machine, int n, char* path) {
    machine->accumulator = argument(machine, n);
    fqToCString(machine, path, kLoaderPath);
}

// The value of the module's main slot.
Value mainValue(const ModuleRecord* module) {
    if (module->references == nullptr || module->mainSlot >= module->slotCount) return gqVoid;
    return module->references[module->mainSlot];
}

// What a failed load leaves: nothing of its parser or module, no unreachable chunks.
void discardLoad(ParserRecord*& parser, ModuleRecord*& module) {
    if (parser != nullptr) fqDeleteParser(parser);
    parser = nullptr;
    if (module != nullptr) withdrawModule(module);
    module = nullptr;
    fqCollectBlocks();
}

// Quickens every program and method routine the parse compiled: code read from a
// compiled module is quickened as it is read, code compiled here once it is linked.
void quickenCompiledRoutines(const ParserRecord* parser) {
    forEachCompiledRoutine(parser, [](uint8_t* block) { quickenRoutine(block); });
}

// Compiles a document from the file at path (buffer null) or from buffer, linked into the
// machine's heap; answers its main value.
void loadDocument(Machine* machine, const char* path, AntlrBuffer* buffer) {
    WriterSection section(machine);
    ModuleRecord* module = nullptr;
    ParserRecord* parser = nullptr;
    fqProtect(
        machine,
        [&] {
            fqResetReportedErrors();
            module = fqCreateModule(path);
            parser = fqCreateParser();
            fqParseModule(module, parser, path, buffer);
            fqCompileModule(module, parser);
            fqLinkModule(module, parser, machine);
            quickenCompiledRoutines(parser);
            fqDeleteParser(parser);
            parser = nullptr;
            // The main value lives in the machine heap; its slot keeps it for the collector.
            answer(machine, mainValue(module));
            ModuleRecord* document = module;
            fqDeleteModule(document);
            module = nullptr;
            fqCollectBlocks();
        },
        [&](int32_t code) {
            discardLoad(parser, module);
            fqJump(machine, code);
        });
}

// Loads a script (compiled from source at path) or a plug-in bundle, unless a module of
// its name is loaded already; answers the module's main value.
void loadLibrary(Machine* machine, bool plugin) {
    clearBundleFailure();
    char path[kLoaderPath];
    pathArgument(machine, 1, path);
    char folder[kLoaderPath];
    char name[kLoaderPath];
    fqSplitPath(machine, path, folder, name, nullptr, kLoaderPath);
    if (name[0] == 0) {
        fqReportError(nullptr, 0, "no module name in '%s'", path);
        fqJump(machine, kReportedErrors);
    }
    if (ModuleRecord* loaded = fqGetModule(name); loaded != nullptr) {
        reportLoaderProgress("'%s' is already loaded", loaded->name);
        answer(machine, mainValue(loaded));
        return;
    }
    WriterSection section(machine);
    // Another machine may have loaded it while this one waited for the writer side.
    if (ModuleRecord* loaded = fqGetModule(name); loaded != nullptr) {
        reportLoaderProgress("'%s' is already loaded", loaded->name);
        answer(machine, mainValue(loaded));
        return;
    }
    ModuleRecord* module = nullptr;
    ParserRecord* parser = nullptr;
    fqProtect(
        machine,
        [&] {
            fqResetReportedErrors();
            module = fqCreateModule(name);
            if (plugin) {
                fqLoadModule(module, folder[0] != 0 ? folder : nullptr);
            } else {
                parser = fqCreateParser();
                fqParseModule(module, parser, path, nullptr);
                fqCompileModule(module, parser);
                fqLinkModule(module, parser, nullptr);
                quickenCompiledRoutines(parser);
                fqDeleteParser(parser);
                parser = nullptr;
            }
            fqCollectBlocks();
        },
        [&](int32_t code) {
            discardLoad(parser, module);
            fqJump(machine, code);
        });
    answer(machine, mainValue(module));
}

} // namespace

void qel::setLoaderProgressObserver(LoaderProgressObserver observer, void* context) {
    progressObserver = observer;
    progressContext = context;
}

void KernelLoadFile(Machine* machine) {
    char path[kLoaderPath];
    pathArgument(machine, 1, path);
    loadDocument(machine, path, nullptr);
}

// The source text is a buffer registered in the handle table (kBufferHandleKind), so a
// stale or forged POINTER, or a size beyond its bytes, is refused instead of read.
void KernelLoadFileBuffer(Machine* machine) {
    char path[kLoaderPath];
    pathArgument(machine, 1, path);
    Value data = argument(machine, 2, kTagPointer);
    int32_t size = integerOf(argument(machine, 3, kTagInteger));
    if (size < 0) fqJump(machine, kRuntimeFailure);
    uint32_t length = 0;
    const auto* bytes = static_cast<const uint8_t*>(fqLookupBuffer(machine, data.payload, &length));
    if ((bytes == nullptr && size > 0) || static_cast<uint32_t>(size) > length)
        fqJump(machine, kRuntimeFailure);
    AntlrBuffer buffer{bytes, bytes, bytes + size};
    loadDocument(machine, path, &buffer);
}

void KernelLoadScript(Machine* machine) {
    loadLibrary(machine, false);
}

void KernelLoadPlugin(Machine* machine) {
    loadLibrary(machine, true);
}
