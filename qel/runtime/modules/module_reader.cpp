// Reading a compiled module: the cursor, the header and the sections up to the classes.
// Object instances are read in module_instances.cpp.

#include "modules/module_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "interpreter/bytecode_verifier.h"
#include "interpreter/routine_quickening.h"
#include "model/class_model_internal.h"
#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "modules/module_format.h"
#include "modules/module_loader_compile.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/modules.h"
#include "qel/names.h"

namespace qel {

using namespace format;

namespace {

// Streams whose every code block passed the check. The check looks at nothing but a
// block's bytes and the stream's limits, so the same bytes read again (qelrun reads
// KERNEL.qel in its compiler kernel and then in the run's kernel) need no second check.
struct CheckedStream {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint32_t nativeCount;
};
constexpr size_t kCheckedStreams = 4;              // the newest are kept
constexpr size_t kLargestCheckedStream = 1u << 20; // larger streams are checked every time
std::mutex checkedStreamsMutex;
std::vector<CheckedStream> checkedStreams;

// Whether the code of the stream being read is known to pass the check; loads run one at
// a time under the kernel writer lock, a library's read nested inside its importer's.
bool codeChecked = false;
// Blocks refused by the check so far; a stream is remembered only when none was.
uint64_t refusedBlocks = 0;
// Whether loaded code is quickened; a compiler kernel runs none of it.
bool quickeningLoadedCode = true;

// Whether the bytes (the very storage of a remembered stream, or equal ones) passed the
// check with that native bound.
bool wasChecked(const uint8_t* data, size_t size, uint32_t nativeCount) {
    std::lock_guard<std::mutex> lock(checkedStreamsMutex);
    return std::any_of(checkedStreams.begin(), checkedStreams.end(), [&](const CheckedStream& stream) {
        return stream.nativeCount == nativeCount && stream.bytes->size() == size &&
               (stream.bytes->data() == data || std::memcmp(stream.bytes->data(), data, size) == 0);
    });
}

void rememberChecked(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t nativeCount) {
    if (bytes->size() > kLargestCheckedStream) return;
    std::lock_guard<std::mutex> lock(checkedStreamsMutex);
    if (checkedStreams.size() == kCheckedStreams) checkedStreams.erase(checkedStreams.begin());
    checkedStreams.push_back(CheckedStream{std::move(bytes), nativeCount});
}

// Sets codeChecked for one stream's read and restores the importer's setting after it,
// however the read ends.
class CheckedScope {
  public:
    explicit CheckedScope(bool checked) : previous_(codeChecked) { codeChecked = checked; }
    ~CheckedScope() { codeChecked = previous_; }
    CheckedScope(const CheckedScope&) = delete;
    CheckedScope& operator=(const CheckedScope&) = delete;

  private:
    bool previous_;
};

// Method sections from this size on check clashes through a hashed set; below it the
// lists are shorter than the set costs to build.
constexpr uint16_t kHashedMethodCount = 64;

void need(ModuleReader& reader, uint32_t n) {
    if (static_cast<size_t>(reader.end - reader.position) < n) fqReadMismatch(reader);
}

// A name of length bytes from the stream as a kernel chunk; length 0 is the shared "?".
// A NUL inside a name would make two different streams read alike, so it is refused.
char* readNameOf(ModuleReader& reader, uint32_t length) {
    if (length == 0) return fqCreateNoName();
    need(reader, length);
    if (std::memchr(reader.position, 0, length) != nullptr) fqReadMismatch(reader);
    auto* name = static_cast<char*>(fqCreateChunk(uint64_t{length} + 1));
    std::memcpy(name, reader.position, length);
    name[length] = 0;
    reader.position += length;
    return name;
}

char* readItemName(ModuleReader& reader) {
    return readNameOf(reader, fqReadU1(reader));
}

// The file name a report is made at, when the index names one.
const char* fileName(ModuleRecord* module, int16_t file) {
    if (file < 0 || file >= module->fileCount || module->files == nullptr) return nullptr;
    return module->files[file];
}

// U2 entry count after a section tag.
uint16_t readSection(ModuleReader& reader, uint8_t tag) {
    fqReadTag(reader, tag);
    return fqReadU2(reader);
}

template <typename T> T* recordOf(ModuleReader& reader, Value value, int32_t tag) {
    if (value.tag != tag || value.payload == 0) fqReadMismatch(reader);
    return kernelPointer<T>(value.payload);
}

// Raises the errors reported so far, and stops the read even when no machine could
// take them (the count then stays for the caller).
void testErrors(ModuleReader& reader) {
    if (fqReportedErrorCount() <= 0) return;
    fqTestKernelError();
    fqJump(reader.machine, kReportedErrors);
}

// The common head of variables, programs, messages, class and object declarations.
struct Declaration {
    int8_t level;
    uint16_t slot;
    int16_t file;
    int16_t line;
    char* name;
};

Declaration readDeclaration(ModuleReader& reader, ModuleRecord* module) {
    Declaration d{};
    d.level = fqReadS1(reader);
    d.slot = fqReadU2(reader);
    if (d.slot >= module->slotCount) fqReadMismatch(reader);
    d.file = fqReadS2(reader);
    d.line = fqReadS2(reader);
    d.name = readItemName(reader);
    return d;
}

} // namespace

void setQuickeningLoadedCode(bool on) {
    quickeningLoadedCode = on;
}

void fqReadMismatch(ModuleReader& reader) {
    reportModelError(nullptr, -1, "file mismatch");
    fqTestKernelError();
    fqJump(reader.machine, kReportedErrors);
}

uint8_t fqReadU1(ModuleReader& reader) {
    need(reader, 1);
    return *reader.position++;
}
int8_t fqReadS1(ModuleReader& reader) {
    return static_cast<int8_t>(fqReadU1(reader));
}
uint16_t fqReadU2(ModuleReader& reader) {
    need(reader, 2);
    uint16_t value = static_cast<uint16_t>(reader.position[0] << 8 | reader.position[1]);
    reader.position += 2;
    return value;
}
int16_t fqReadS2(ModuleReader& reader) {
    return static_cast<int16_t>(fqReadU2(reader));
}
int32_t fqReadS4(ModuleReader& reader) {
    need(reader, 4);
    const uint8_t* p = reader.position;
    uint32_t value = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    reader.position += 4;
    return static_cast<int32_t>(value);
}
void fqRead1s(ModuleReader& reader, void* destination, uint32_t n) {
    need(reader, n);
    if (n != 0) std::memcpy(destination, reader.position, n);
    reader.position += n;
}
void fqRead4s(ModuleReader& reader, uint32_t* destination, uint32_t n) {
    if (n > static_cast<uint32_t>(reader.end - reader.position) / 4) fqReadMismatch(reader);
    for (uint32_t i = 0; i < n; ++i)
        destination[i] = static_cast<uint32_t>(fqReadS4(reader));
}
void fqReadTag(ModuleReader& reader, uint8_t expected) {
    if (fqReadU1(reader) != expected) fqReadMismatch(reader);
}

Value& fqReadSlot(ModuleReader& reader, ModuleRecord* module) {
    uint16_t slot = fqReadU2(reader);
    if (slot >= module->slotCount) fqReadMismatch(reader);
    return module->references[slot];
}

// A code block: U2 total length (these two bytes included) and the byte code, verified
// before anything can run it.
static CodeBlock* readCode(ModuleReader& reader, ModuleRecord* module, const char* owner) {
    uint16_t size = fqReadU2(reader);
    if (size < 2) fqReadMismatch(reader);
    need(reader, size - 2u);
    auto* block = static_cast<uint8_t*>(fqCreateChunk(size));
    block[0] = static_cast<uint8_t>(size >> 8);
    block[1] = static_cast<uint8_t>(size);
    fqRead1s(reader, block + 2, size - 2u);
    // The verifier's own report would not reach the load's report observers; the fault
    // is reported here and raised like every other fault of the stream.
    if (!codeChecked) {
        std::string fault = verifyCode(std::span<const uint8_t>(block, size),
                                       CodeLimits{module->slotCount, reader.nativeCount});
        if (!fault.empty()) {
            ++refusedBlocks;
            reportModelError(nullptr, -1, "invalid code in '%s': %s", owner, fault.c_str());
            testErrors(reader);
            return reinterpret_cast<CodeBlock*>(block);
        }
    }
    if (quickeningLoadedCode) quickenRoutine(block);
    return reinterpret_cast<CodeBlock*>(block);
}

void fqReadLibraries(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kLibraries);
    // At least 3 bytes an entry: a count beyond the stream is refused before allocating.
    if (count > (reader.end - reader.position) / 3) fqReadMismatch(reader);
    module->libraries = static_cast<ModuleRecord**>(fqCreateChunk(sizeof(ModuleRecord*) * count));
    std::memset(module->libraries, 0, sizeof(ModuleRecord*) * count);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kLibrary);
        uint16_t length = fqReadU2(reader);
        if (length == 0) fqReadMismatch(reader);
        char* name = readNameOf(reader, length);
        ModuleRecord* library = fqLoadLibrary(name);
        module->libraries[i] = library;
        module->libraryCount = static_cast<uint16_t>(i + 1);
    }
}

void fqReadFiles(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kFiles);
    if (count > (reader.end - reader.position) / 3) fqReadMismatch(reader);
    module->files = static_cast<char**>(fqCreateChunk(sizeof(char*) * count));
    std::memset(module->files, 0, sizeof(char*) * count);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kFile);
        uint16_t length = fqReadU2(reader);
        module->files[i] = length == 0 ? nullptr : readNameOf(reader, length);
        module->fileCount = static_cast<uint16_t>(i + 1);
    }
}

namespace {

// The Value an imported item of another module has in that module's table.
Value exportedSlot(ModuleReader& reader, ModuleRecord* owner, uint16_t slot) {
    if (owner == nullptr || owner->references == nullptr || slot >= owner->slotCount) fqReadMismatch(reader);
    return owner->references[slot];
}

// Resolves one named item: with a library only there, else the highest level among all.
template <typename Record, typename Get, typename Count>
Record* resolve(const char* name, ModuleRecord* library, const char* file, int16_t line, const char* what,
                Get get, Count count) {
    if (library != nullptr) {
        Record* found = get(name, library, 1);
        if (found == nullptr) reportModelError(file, line, "%s!%s is no %s", library->name, name, what);
        return found;
    }
    Record* found = nullptr;
    int32_t matches = count(name, &found);
    if (matches == 0) reportModelError(file, line, "%s is no %s", name, what);
    if (matches > 1) reportModelError(file, line, "%s is ambiguous", name);
    return matches == 1 ? found : nullptr;
}

} // namespace

void fqReadReferences(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kReferences);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t kind = fqReadU1(reader);
        int16_t libraryIndex = fqReadS2(reader);
        if (libraryIndex < -1 || libraryIndex >= module->libraryCount) fqReadMismatch(reader);
        Value& slot = fqReadSlot(reader, module);
        int16_t fileIndex = fqReadS2(reader);
        int16_t line = fqReadS2(reader);
        char* name = readItemName(reader);
        ModuleRecord* library = libraryIndex < 0 ? nullptr : module->libraries[libraryIndex];
        const char* file = fileName(module, fileIndex);
        switch (kind) {
        case kReferenceMessage: {
            MessageRecord* message = fqGetMessage(name, library);
            if (message == nullptr)
                reportModelError(file, line, "%s is no message", name);
            else
                slot = makeValue(kTagMessage, kernelOffset(message));
            break;
        }
        case kReferenceClass: {
            auto* found =
                resolve<ClassRecord>(name, library, file, line, "class", fqGetClass, fqCountClasses);
            if (found != nullptr) slot = makeValue(kTagType, kernelOffset(found));
            break;
        }
        case kReferenceObject: {
            auto* found =
                resolve<ObjectRecord>(name, library, file, line, "object", fqGetObject, fqCountObjects);
            if (found != nullptr) slot = exportedSlot(reader, found->module, found->slot);
            break;
        }
        case kReferenceProgram: {
            auto* found =
                resolve<ProgramRecord>(name, library, file, line, "program", fqGetProgram, fqCountPrograms);
            if (found != nullptr) slot = makeValue(kTagMachine, kernelOffset(found));
            break;
        }
        case kReferenceVariable: {
            auto* found = resolve<VariableRecord>(name, library, file, line, "variable", fqGetVariable,
                                                  fqCountVariables);
            if (found != nullptr) slot = makeValue(kTagVariable, kernelOffset(found));
            break;
        }
        default: // kinds the kernel does not import
            break;
        }
    }
    testErrors(reader);
}

void fqReadVariables(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kVariables);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kVariable);
        Declaration d = readDeclaration(reader, module);
        VariableRecord* variable = fqCreateVariable(d.name, module, d.level, d.file, d.line, d.slot);
        module->references[d.slot] = makeValue(kTagVariable, kernelOffset(variable));
    }
}

void fqReadPrograms(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kPrograms);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kProgram);
        Declaration d = readDeclaration(reader, module);
        CodeBlock* code = readCode(reader, module, d.name);
        ProgramRecord* program = fqCreateProgram(d.name, module, d.level, d.file, d.line, d.slot, code);
        module->references[d.slot] = makeValue(kTagMachine, kernelOffset(program));
    }
}

void fqReadMessages(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kMessages);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kMessage);
        Declaration d = readDeclaration(reader, module);
        uint32_t bucket = nameBucket(d.name);
        MessageRecord* message = nullptr;
        if (d.level != 0) {
            message = findMessageInBucket(bucket, d.name, nullptr);
            if (message == nullptr) message = createMessageInBucket(bucket, d.name, nullptr);
        } else {
            message = createMessageInBucket(bucket, d.name, module);
        }
        module->references[d.slot] = makeValue(kTagMessage, kernelOffset(message));
    }
}

void fqReadClassDeclarations(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kClasses);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kClass);
        Declaration d = readDeclaration(reader, module);
        ClassRecord* owner = fqCreateClass(d.name, module, d.level, d.file, d.line);
        module->references[d.slot] = makeValue(kTagType, kernelOffset(owner));
    }
}

void fqReadClassParents(ModuleReader& reader, ModuleRecord* module, ClassRecord* owner) {
    uint16_t count = readSection(reader, kParents);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kParent);
        auto* parent = recordOf<ClassRecord>(reader, fqReadSlot(reader, module), kTagType);
        fqCreateParent(owner, parent);
    }
}

void fqReadClassFields(ModuleReader& reader, ModuleRecord* module, ClassRecord* owner) {
    uint16_t count = readSection(reader, kFields);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kField);
        auto* message = recordOf<MessageRecord>(reader, fqReadSlot(reader, module), kTagMessage);
        int16_t file = fqReadS2(reader);
        int16_t line = fqReadS2(reader);
        fqCreateField(owner, message, file, line);
    }
}

void fqReadClassMethods(ModuleReader& reader, ModuleRecord* module, ClassRecord* owner) {
    uint16_t count = readSection(reader, kMethods);
    // A class's clash checks search its lists, which costs a class of thousands of methods
    // millions of compares; past a few dozen they are answered from a hashed set instead.
    std::optional<OwnMessages> own;
    if (count >= kHashedMethodCount) own.emplace(owner, count);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t kind = fqReadU1(reader);
        uint16_t slot = fqReadU2(reader); // ignored for operator methods
        MessageRecord* message = nullptr;
        if (kind == kMethod) {
            if (slot >= module->slotCount) fqReadMismatch(reader);
            message = recordOf<MessageRecord>(reader, module->references[slot], kTagMessage);
        } else if (kind >= kOperatorBase && kind < kOperatorBase + kOperatorCount)
            message = gqKernel->kernelMessages[kind - kOperatorBase];
        else
            fqReadMismatch(reader);
        int16_t file = fqReadS2(reader);
        int16_t line = fqReadS2(reader);
        CodeBlock* code = readCode(reader, module, message->name);
        if (own)
            createMethod(*own, owner, message, file, line, code);
        else
            fqCreateMethod(owner, message, file, line, code);
    }
}

void fqReadClassDefinitions(ModuleReader& reader, ModuleRecord* module) {
    uint16_t count = readSection(reader, kClasses);
    for (uint16_t i = 0; i < count; ++i) {
        fqReadTag(reader, kClass);
        auto* owner = recordOf<ClassRecord>(reader, fqReadSlot(reader, module), kTagType);
        // Only the module's own classes may be given members here.
        if (owner->module != module) fqReadMismatch(reader);
        fqReadClassParents(reader, module, owner);
        fqReadClassFields(reader, module, owner);
        fqReadClassMethods(reader, module, owner);
    }
    testErrors(reader);
    fqInherit();
    testErrors(reader);
}

void fqReadModule(ModuleReader& reader, ModuleRecord* module) {
    need(reader, kHeaderBytes);
    if (std::memcmp(reader.position, kMagic, sizeof kMagic) != 0) fqReadMismatch(reader);
    reader.position += sizeof kMagic;
    if (fqReadU1(reader) != kVersion) fqReadMismatch(reader);
    uint16_t slotCount = fqReadU2(reader);
    uint16_t mainSlot = fqReadU2(reader);
    if (slotCount == 0 ? mainSlot != 0 : mainSlot >= slotCount) fqReadMismatch(reader);
    module->slotCount = slotCount;
    module->mainSlot = mainSlot;
    reader.objectTags.assign(slotCount, 0);

    fqReadLibraries(reader, module);
    auto* references = static_cast<Value*>(fqCreateChunk(sizeof(Value) * slotCount));
    std::memset(references, 0, sizeof(Value) * slotCount);
    module->references = references;
    fqReportProgress("Loading '%s'...", module->name);

    fqReadFiles(reader, module);
    fqReadReferences(reader, module);
    fqReadVariables(reader, module);
    fqReadPrograms(reader, module);
    fqReadMessages(reader, module);
    fqReadClassDeclarations(reader, module);
    fqReadClassDefinitions(reader, module);
    fqReadObjectDeclarations(reader, module);
    fqReadObjectDefinitions(reader, module);
    if (reader.position != reader.end) fqReadMismatch(reader);
    testErrors(reader);
}

} // namespace qel

namespace qel {
namespace {

// Reads the stream into module; remember keeps a stream that passed the check and was not
// known to.
template <typename Remember>
void readChecked(ModuleRecord* module, const uint8_t* data, size_t size, uint32_t nativeCount,
                 Remember remember) {
    Machine* machine = gqKernel->writer != nullptr ? gqKernel->writer : gqKernel->mainMachine;
    if (machine == nullptr) return; // nobody could be told of a failure: read nothing
    ModuleReader reader{data, data, data + size, machine, nativeCount, 0, {}};
    bool checked = wasChecked(data, size, nativeCount);
    uint64_t refusedBefore = refusedBlocks;
    {
        CheckedScope scope(checked);
        fqReadModule(reader, module);
    }
    if (!checked && refusedBlocks == refusedBefore) remember();
}

} // namespace

std::vector<std::shared_ptr<const std::vector<uint8_t>>> checkedStreamsOfSize(size_t size) {
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> found;
    std::lock_guard<std::mutex> lock(checkedStreamsMutex);
    for (const CheckedStream& stream : checkedStreams)
        if (stream.bytes->size() == size) found.push_back(stream.bytes);
    return found;
}

void readModuleStream(ModuleRecord* module, const std::shared_ptr<const std::vector<uint8_t>>& stream,
                      uint32_t nativeCount) {
    readChecked(module, stream->data(), stream->size(), nativeCount,
                [&] { rememberChecked(stream, nativeCount); });
}

} // namespace qel

extern "C" void fqReadModuleData(qel::ModuleRecord* module, const uint8_t* data, size_t size,
                                 uint32_t nativeCount) {
    using namespace qel;
    readChecked(module, data, size, nativeCount, [&] {
        if (size <= kLargestCheckedStream)
            rememberChecked(std::make_shared<const std::vector<uint8_t>>(data, data + size), nativeCount);
    });
}
