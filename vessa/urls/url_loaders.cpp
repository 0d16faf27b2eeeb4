// The URL loaders: data of file URLs and of the cache moved between disk files and
// memory blocks, and the disk and memory objects' clean-up.
//
// The four loaders (LOADWITHMEMORY, LOADWITHDISK, LOAD, FILELOAD) never raise: whatever
// is raised inside (a file system status, kOutOfMemory, kRuntimeFailure for a wrong
// argument or a URL that is not a file URL) ends up in self's ERRORNUMBER, the machine's
// error is cleared and the native returns. What they opened or allocated goes on the way
// out; fields not yet written stay as they were, and a file already created stays.
//
// A memory object's DATA is a block from the system allocator registered in the handle
// table with its size as a buffer (fqRegisterBuffer), so KERNEL.LoadFileBuffer compiles it
// as it is, and nothing reads beyond it. SIZE is an INTEGER, so a file of 2^31 bytes or
// more cannot be loaded into memory: kOutOfMemory.
#include <toolbox/files.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/native_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/handles.h"
#include "qel/kernel.h"
#include "qel/native.h"
#include "qel/objects.h"
#include "urls/file_copy.h"

using qel::Machine;
using qel::Value;
using vessa::checkStatus;
using vessa::selfOf;

namespace {

constexpr int32_t kLargestMemoryLoad = INT32_MAX;

using Block = std::unique_ptr<char, decltype(&std::free)>;

// Runs a loader's body; a raise inside is stored in self's ERRORNUMBER and cleared.
template <typename Body> void storingFailure(Machine* machine, Body&& body) {
    vessa::storingFailureIn(machine, Q_ERRORNUMBER, std::forward<Body>(body));
}

// The reference of the path a STRING holds, the string locked only while it is resolved.
OSStatus resolve(Machine* machine, Value path, FSRef& ref) {
    vessa::LockedString text(machine, path);
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(text.c_str()), &ref, nullptr);
}

// Sends URLTOPATH(url) to oURLTool and puts the path in place of argument 1.
Value pathOfURLArgument(Machine* machine) {
    Value url = qel::fqArgument(machine, 1, qel::kTagObject);
    Value path =
        qel::fqSendFor(machine, qel::kTagObject, Q_URLTOPATH, qel::fqFetch(machine, Q_OURLTOOL), {url});
    machine->frame->slots[qel::kSlotFirstArgument] = path;
    return path;
}

// Makes an empty file at path for a loader to fill: whatever path names is deleted first
// (a link itself, not what it points to; no such item is no failure), then the file is
// created by name in its folder. The name and folder are checked before anything is
// deleted. Refuses a path that names `keep` (the file a copy reads from): it would be
// deleted before it is read. Answers the file's name and reference.
std::string makeDestination(Machine* machine, const std::string& path, FSRef& made,
                            const FSRef* keep = nullptr) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) fqJump(machine, paramErr); // loaders take absolute paths
    std::string name = path.substr(slash + 1);
    std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    vessa::UnicodeName unicode = vessa::unicodeName(machine, name);
    std::string checked;
    checkStatus(machine, toolbox::files::NameFromUnicode({unicode.units, unicode.count}, checked));
    FSRef parent;
    checkStatus(machine, toolbox::files::MakeRefFromPath(folder, parent));

    FSRef existing;
    OSStatus status = toolbox::files::MakeRefOfItem(path, existing);
    if (status == noErr && keep != nullptr && std::memcmp(&existing, keep, sizeof existing) == 0)
        fqJump(machine, paramErr);
    if (status == noErr) status = FSDeleteObject(&existing);
    if (status != fnfErr) checkStatus(machine, status);
    checkStatus(machine, FSCreateFileUnicode(&parent, unicode.count, unicode.units, &made));
    return name;
}

// Reads the whole data fork of ref into a new block; size answers its length.
Block readWholeFile(Machine* machine, const FSRef& ref, int32_t& size) {
    vessa::urls::OpenFork fork;
    checkStatus(machine, fork.open(ref, fsRdPerm));
    SInt64 length = 0;
    checkStatus(machine, FSGetForkSize(fork.number(), &length));
    if (length > kLargestMemoryLoad) fqJump(machine, qel::kOutOfMemory);
    Block block(static_cast<char*>(std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1)),
                &std::free);
    if (!block) fqJump(machine, qel::kOutOfMemory);
    ByteCount read = 0;
    checkStatus(machine, FSReadFork(fork.number(), fsFromStart, 0, static_cast<ByteCount>(length),
                                    block.get(), &read));
    size = static_cast<int32_t>(length);
    return block;
}

// Hands a loaded block to the memory object self: DATA and SIZE.
void storeBlock(Machine* machine, Block block, int32_t size) {
    vessa::storeBufferFields(machine, block.release(), size, Q_DATA, Q_SIZE);
}

// Gives the kernel's reader side up for a blocking read and takes it back once, on the
// normal path (retake) or on the way out of a raise (the destructor). A machine that
// holds the writer side (KERNEL.Lock) has no reader hold to give, and could not take one
// back while it writes: it keeps what it holds.
class ReaderRelease {
  public:
    explicit ReaderRelease(Machine* machine) : machine_(machine), released_(!fqHoldsKernelWriter(machine)) {
        if (released_) fqLeaveContext(machine_);
    }
    ~ReaderRelease() { retake(); }
    ReaderRelease(const ReaderRelease&) = delete;
    ReaderRelease& operator=(const ReaderRelease&) = delete;

    void retake() {
        if (released_) fqEnterContext(machine_);
        released_ = false;
    }

  private:
    Machine* machine_;
    bool released_;
};

} // namespace

// CHECKPATH: BOOLEAN, true when PATH names an item that is not a folder.
QEL_NATIVE(cURLDiskStuffCheckPath) {
    std::string path = vessa::fieldText(machine, selfOf(machine), Q_PATH);
    FSRef ref;
    bool isDirectory = true;
    bool isFile = toolbox::files::MakeRefFromPath(path, ref, &isDirectory) == noErr && !isDirectory;
    qel::fqAnswer(machine, qel::makeBoolean(isFile));
}

// DELETEPATH: deletes what PATH names (a link itself, never what it points to); nothing
// is reported.
QEL_NATIVE(cURLDiskStuffDeletePath) {
    std::string path = vessa::fieldText(machine, selfOf(machine), Q_PATH);
    FSRef ref;
    if (toolbox::files::MakeRefOfItem(path, ref) == noErr) FSDeleteObject(&ref);
}

// LOADWITHMEMORY(memory, -, path): the memory object's SIZE bytes of DATA written to a new
// file at path (replacing what was there); answers the file's name and sets PATH.
QEL_NATIVE(cURLDiskStuffLoadWithMemory) {
    storingFailure(machine, [&] {
        Value memory = qel::fqArgument(machine, 1, qel::kTagObject);
        Value data = qel::fqGetField(machine, memory, Q_DATA);
        if (data.tag != qel::kTagPointer) fqJump(machine, qel::kRuntimeFailure);
        Value size = qel::fqGetField(machine, memory, Q_SIZE);
        if (size.tag != qel::kTagInteger || qel::integerOf(size) < 0) fqJump(machine, qel::kRuntimeFailure);
        uint32_t registered = 0;
        const void* bytes = fqLookupBuffer(machine, data.payload, &registered);
        if (static_cast<uint32_t>(qel::integerOf(size)) > registered) fqJump(machine, qel::kRuntimeFailure);
        std::string path = vessa::textArgument(machine, 3);

        FSRef made;
        std::string name = makeDestination(machine, path, made);
        vessa::urls::OpenFork fork;
        checkStatus(machine, fork.open(made, fsWrPerm));
        checkStatus(machine, FSWriteFork(fork.number(), fsFromStart, 0,
                                         static_cast<ByteCount>(qel::integerOf(size)), bytes, nullptr));
        fork.close();
        qel::fqPutField(machine, selfOf(machine), Q_PATH, qel::fqArgument(machine, 3, qel::kTagObject));
        vessa::answerText(machine, name);
    });
}

// DELETEDATA: frees DATA, releases its id and sets DATA to NONE.
QEL_NATIVE(cURLMemoryStuffDeleteData) {
    vessa::freeBufferField(machine, Q_DATA);
}

// LOADWITHDISK(disk): the whole file the disk object's PATH names, read into memory with
// the kernel's reader side given up, so that other machines may take the writer side
// while the file system blocks.
QEL_NATIVE(cURLMemoryStuffURLLoadWithDisk) {
    storingFailure(machine, [&] {
        Value disk = qel::fqArgument(machine, 1, qel::kTagObject);
        FSRef ref;
        OSStatus resolved = resolve(machine, qel::fqGetField(machine, disk, Q_PATH), ref);
        int32_t size = 0;
        Block block(nullptr, &std::free);
        {
            ReaderRelease release(machine); // no qel value is touched until it ends
            checkStatus(machine, resolved);
            block = readWholeFile(machine, ref, size);
            release.retake();
        }
        storeBlock(machine, std::move(block), size);
    });
}

// LOAD(url, path): the file a file URL names copied to a new file at path (replacing
// what was there, but never the file being copied); answers the file's name and sets
// PATH.
QEL_NATIVE(cFileDiskStuffLoad) {
    storingFailure(machine, [&] {
        FSRef source;
        checkStatus(machine, resolve(machine, pathOfURLArgument(machine), source));
        std::string path = vessa::textArgument(machine, 2);
        FSRef made;
        std::string name = makeDestination(machine, path, made, &source);
        checkStatus(machine, vessa::urls::CopyFileData(source, made));
        qel::fqPutField(machine, selfOf(machine), Q_PATH, qel::fqArgument(machine, 2, qel::kTagObject));
        vessa::answerText(machine, name);
    });
}

// FILELOAD(url): the whole file a file URL names read into memory (the reader side kept).
QEL_NATIVE(cFileMemoryStuffFileLoad) {
    storingFailure(machine, [&] {
        FSRef ref;
        checkStatus(machine, resolve(machine, pathOfURLArgument(machine), ref));
        int32_t size = 0;
        Block block = readWholeFile(machine, ref, size);
        storeBlock(machine, std::move(block), size);
    });
}
