// The URL loaders through real sends on files the tests make: loads that work, failures
// stored in ERRORNUMBER (never raised), block copies, memory blocks that compile through
// KERNEL.LoadFileBuffer, the disk object's checks, the kernel reader hold around
// LOADWITHDISK, and the file scheme's qel loaders.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "qel/handles.h"
#include "qel/kernel.h"
#include "sends.h"

namespace {

using qel::Value;
using urltest::Answer;
using urltest::Argument;
using Scratch = harness::ScratchFolder;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kMemory = 6; // roots[6]: the memory object
constexpr int kDisk = 7;   // roots[7]: the disk object
constexpr int32_t kMarker = 77;

class URLLoaders : public urltest::SendTest {
  protected:
    // ERRORNUMBER of the object in roots[slot].
    Value errorNumber(int slot) { return fieldOf(slot, Q_ERRORNUMBER); }
    // Sends to oURLTestHelper.
    Answer helper(uint16_t id, const std::vector<Argument>& arguments) {
        return sendTo(Q_OURLTESTHELPER, id, arguments);
    }
    // The text the document in roots[kMemory]'s DATA compiles to.
    Answer compile() { return helper(Q_COMPILE, {roots[kMemory]}); }
    // The kernel's reader holds, read under its mutex.
    static int32_t readers() {
        pthread_mutex_lock(&gqKernel->lock);
        int32_t count = gqKernel->readers;
        pthread_mutex_unlock(&gqKernel->lock);
        return count;
    }
    // A fresh memory object (class id) in roots[kMemory] with ERRORNUMBER set to kMarker.
    void freshMemory(uint16_t id) {
        createIn(kMemory, id);
        setFieldOf(kMemory, Q_ERRORNUMBER, qel::makeInteger(kMarker));
    }
    void freshDisk(uint16_t id) {
        createIn(kDisk, id);
        setFieldOf(kDisk, Q_ERRORNUMBER, qel::makeInteger(kMarker));
    }
    Scratch scratch;
};

// Bytes of a given length that differ from block to block.
std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<char>(index * 31 + index / 10240);
    return bytes;
}

// A success leaves ERRORNUMBER as it was; the block compiles, and once deleted its id is
// stale; nothing reads beyond the block.
TEST_F(URLLoaders, FileLoadReadsTheFileIntoACompilableBlock) {
    const std::string source = "module Loaded: \"hello from disk\";";
    std::string path = scratch.write("my doc.qe", source);
    freshMemory(Q_CFILEMEMORYSTUFF);
    Answer load = sendToRoot(kMemory, Q_FILELOAD, {"FILE://" + scratch.root() + "/my%20doc.qe"});
    ASSERT_EQ(load.raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(kMarker));
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(static_cast<int32_t>(source.size())));
    Value data = fieldOf(kMemory, Q_DATA);
    ASSERT_EQ(data.tag, qel::kTagPointer);
    Answer compiled = compile();
    EXPECT_EQ(compiled.raised, 0);
    EXPECT_EQ(compiled.text, "hello from disk");
    EXPECT_EQ(
        helper(Q_COMPILESIZED, {roots[kMemory], qel::makeInteger(static_cast<int32_t>(source.size()) + 1)})
            .raised,
        qel::kRuntimeFailure);

    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, 0);
    EXPECT_EQ(fieldOf(kMemory, Q_DATA), gqVoid);
    setFieldOf(kMemory, Q_DATA, data);
    EXPECT_EQ(compile().raised, qel::kRuntimeFailure) << "the deleted block's id is stale";
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, qel::kRuntimeFailure);
    setFieldOf(kMemory, Q_DATA, gqVoid);
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, qel::kRuntimeFailure);

    // An empty file loads as an empty block.
    scratch.write("empty", "");
    ASSERT_EQ(sendToRoot(kMemory, Q_FILELOAD, {"file://" + scratch.pathOf("empty")}).raised, 0);
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(0));
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, 0);
}

// Every failure is stored in ERRORNUMBER; the machine's error is cleared, the fields not
// yet written stay, and nothing is raised.
TEST_F(URLLoaders, FailuresAreStoredNeverRaised) {
    fs::create_directory(scratch.pathOf("folder"));
    scratch.write("source.bin", "source");
    struct Failure {
        std::string url;
        std::string destination;
        int32_t code;
    };
    const Failure failures[] = {
        {"http://h/x", scratch.pathOf("out"), qel::kRuntimeFailure},
        {"ftp://h/x", scratch.pathOf("out"), qel::kRuntimeFailure},
        {"file:///a?b", scratch.pathOf("out"), qel::kRuntimeFailure},
        {"file://" + scratch.pathOf("missing"), scratch.pathOf("out"), -43},
        {"file://" + scratch.pathOf("folder"), scratch.pathOf("out"), -1302},
        {"file://" + scratch.pathOf("source.bin"), scratch.pathOf("no/such/folder/out"), -43},
        {"file://" + scratch.pathOf("source.bin"), "relative-out", -50},
        {"file://" + scratch.pathOf("source.bin"), scratch.pathOf("source.bin"), -50},
        {"file://" + scratch.pathOf("source.bin"), scratch.pathOf("folder") + "/", -37},
        {"file://" + scratch.pathOf("source.bin"), scratch.pathOf(std::string(256, 'n')),
         qel::kRuntimeFailure},
    };
    for (const Failure& failure : failures) {
        freshDisk(Q_CFILEDISKSTUFF);
        setFieldOf(kDisk, Q_PATH, std::string("before"));
        Answer load = sendToRoot(kDisk, Q_LOAD, {failure.url, failure.destination});
        EXPECT_EQ(load.raised, 0) << failure.url;
        EXPECT_EQ(machine->error, 0);
        EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(failure.code))
            << failure.url << " -> " << failure.destination;
        EXPECT_EQ(load.value, gqVoid);
        EXPECT_EQ(textOf(fieldOf(kDisk, Q_PATH)), "before");

        if (failure.destination != scratch.pathOf("out")) continue;
        freshMemory(Q_CFILEMEMORYSTUFF);
        EXPECT_EQ(sendToRoot(kMemory, Q_FILELOAD, {failure.url}).raised, 0);
        EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(failure.code)) << failure.url;
        EXPECT_EQ(fieldOf(kMemory, Q_DATA), gqVoid);
    }
    EXPECT_EQ(Scratch::contents(scratch.pathOf("source.bin")), "source") << "never replaced by its own copy";
    // A wrong argument is a failure like the others.
    freshMemory(Q_CFILEMEMORYSTUFF);
    EXPECT_EQ(sendToRoot(kMemory, Q_FILELOAD, {qel::makeInteger(3)}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(qel::kRuntimeFailure));
}

// Lengths around the 10,240-byte block: a multiple ends on an empty read (eofErr), which
// is no failure. An existing destination is replaced; a destination that is a link is
// replaced as a link, its target untouched.
TEST_F(URLLoaders, LoadCopiesInBlocksAndReplacesTheDestination) {
    for (std::size_t length : {0u, 1u, 10239u, 10240u, 20480u, 25000u}) {
        std::string bytes = Pattern(length);
        scratch.write("source.bin", bytes);
        std::string destination = scratch.write("cache/copy.mov", "old contents");
        freshDisk(Q_CFILEDISKSTUFF);
        Answer load = sendToRoot(kDisk, Q_LOAD, {"file://" + scratch.pathOf("source.bin"), destination});
        ASSERT_EQ(load.raised, 0);
        EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(kMarker)) << length;
        EXPECT_EQ(load.text, "copy.mov");
        EXPECT_EQ(textOf(fieldOf(kDisk, Q_PATH)), destination);
        EXPECT_EQ(Scratch::contents(destination), bytes) << length;
    }
    std::string target = scratch.write("precious.txt", "keep me");
    fs::create_symlink(target, scratch.pathOf("cache/link.mov"));
    freshDisk(Q_CFILEDISKSTUFF);
    ASSERT_EQ(sendToRoot(kDisk, Q_LOAD,
                         {"file://" + scratch.pathOf("source.bin"), scratch.pathOf("cache/link.mov")})
                  .raised,
              0);
    EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(kMarker));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(scratch.pathOf("cache/link.mov"))));
    EXPECT_EQ(Scratch::contents(target), "keep me");
    EXPECT_EQ(Scratch::contents(scratch.pathOf("cache/link.mov")), Pattern(25000));
}

// Memory to disk and back: the same bytes; a SIZE beyond the block or a parent folder
// that is missing is stored as a failure.
TEST_F(URLLoaders, MemoryAndDiskFormsConvert) {
    std::string bytes = Pattern(30000);
    scratch.write("in.bin", bytes);
    freshMemory(Q_CFILEMEMORYSTUFF);
    ASSERT_EQ(sendToRoot(kMemory, Q_FILELOAD, {"file://" + scratch.pathOf("in.bin")}).raised, 0);
    freshDisk(Q_CURLDISKSTUFF);
    std::string out = scratch.write("out.bin", "replaced");
    Answer written = sendToRoot(kDisk, Q_LOADWITHMEMORY, {roots[kMemory], gqTrue, out});
    ASSERT_EQ(written.raised, 0);
    EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(kMarker));
    EXPECT_EQ(written.text, "out.bin");
    EXPECT_EQ(textOf(fieldOf(kDisk, Q_PATH)), out);
    EXPECT_EQ(Scratch::contents(out), bytes);

    EXPECT_EQ(
        sendToRoot(kDisk, Q_LOADWITHMEMORY, {roots[kMemory], gqVoid, scratch.pathOf("gone/out.bin")}).raised,
        0);
    EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(-43));
    setFieldOf(kMemory, Q_SIZE, qel::makeInteger(30001));
    EXPECT_EQ(
        sendToRoot(kDisk, Q_LOADWITHMEMORY, {roots[kMemory], gqVoid, scratch.pathOf("more.bin")}).raised, 0);
    EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(qel::kRuntimeFailure));
    EXPECT_FALSE(fs::exists(scratch.pathOf("more.bin")));
    setFieldOf(kMemory, Q_SIZE, qel::makeInteger(30000));
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, 0);

    // Back into memory from the disk object's file.
    freshMemory(Q_CURLMEMORYSTUFF);
    ASSERT_EQ(sendToRoot(kMemory, Q_LOADWITHDISK, {roots[kDisk]}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(kMarker));
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(30000));
    setFieldOf(kDisk, Q_PATH, scratch.pathOf("absent"));
    EXPECT_EQ(sendToRoot(kMemory, Q_LOADWITHDISK, {roots[kDisk]}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(-43));
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(30000)) << "a failure leaves the fields";
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, 0);
}

// SIZE is a signed 32-bit INTEGER: a file of 2^31 bytes or more cannot be held, and says
// so instead of loading a negative or cut size. (A sparse file: no disk space used.)
TEST_F(URLLoaders, FilesOfTwoGigabytesOrMoreAreOutOfMemory) {
    std::string big = scratch.write("big.bin", "");
    ASSERT_EQ(truncate(big.c_str(), off_t{1} << 31), 0);
    freshMemory(Q_CFILEMEMORYSTUFF);
    EXPECT_EQ(sendToRoot(kMemory, Q_FILELOAD, {"file://" + big}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(qel::kOutOfMemory));
    EXPECT_EQ(fieldOf(kMemory, Q_DATA), gqVoid);
    freshDisk(Q_CURLDISKSTUFF);
    setFieldOf(kDisk, Q_PATH, big);
    EXPECT_EQ(sendToRoot(kMemory, Q_LOADWITHDISK, {roots[kDisk]}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(qel::kOutOfMemory));
}

TEST_F(URLLoaders, CheckPathAndDeletePath) {
    std::string file = scratch.write("file.mov", "x");
    std::string target = scratch.write("target.mov", "kept");
    fs::create_directory(scratch.pathOf("folder"));
    fs::create_symlink(scratch.pathOf("nowhere"), scratch.pathOf("dangling"));
    fs::create_symlink(target, scratch.pathOf("link.mov"));
    createIn(kDisk, Q_CURLDISKSTUFF);
    struct Check {
        std::string path;
        bool isFile;
    };
    const Check checks[] = {{file, true},
                            {scratch.pathOf("folder"), false},
                            {scratch.pathOf("missing"), false},
                            {scratch.pathOf("dangling"), false},
                            {scratch.pathOf("link.mov"), true}};
    for (const Check& check : checks) {
        setFieldOf(kDisk, Q_PATH, check.path);
        EXPECT_EQ(sendToRoot(kDisk, Q_CHECKPATH, {}).value, qel::makeBoolean(check.isFile)) << check.path;
    }
    for (const std::string& path : {file, scratch.pathOf("link.mov"), scratch.pathOf("missing")}) {
        setFieldOf(kDisk, Q_PATH, path);
        EXPECT_EQ(sendToRoot(kDisk, Q_DELETEPATH, {}).raised, 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_EQ(Scratch::contents(target), "kept") << "a link is deleted, not what it points to";
    setFieldOf(kDisk, Q_PATH, std::string(1024, 'p'));
    EXPECT_EQ(sendToRoot(kDisk, Q_CHECKPATH, {}).raised, qel::kRuntimeFailure);
    EXPECT_EQ(sendToRoot(kDisk, Q_DELETEPATH, {}).raised, qel::kRuntimeFailure);
}

// While LOADWITHDISK waits in the file system (here: a FIFO's open, which waits for a
// writer), it holds no reader hold, so another machine can take the writer side; after
// a success or a failure the holds are as before; inside KERNEL.Lock, where the machine
// holds the writer side and no reader hold, it keeps what it holds and completes.
TEST_F(URLLoaders, LoadWithDiskGivesUpTheReaderHoldAroundTheRead) {
    std::string fifo = scratch.pathOf("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    freshMemory(Q_CURLMEMORYSTUFF);
    freshDisk(Q_CURLDISKSTUFF);
    setFieldOf(kDisk, Q_PATH, fifo);
    int32_t before = readers();

    qel::Machine other{}; // only its identity is used, by the lock
    auto writer = std::async(std::launch::async, [&] {
        bool tookWriter = false;
        // Wait (bounded) until the main machine has given its hold up.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (readers() != before - 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        if (readers() == before - 1) {
            fqEnterContext(&other);
            fqLockKernelWriter(&other);
            tookWriter = true;
            fqUnlockKernelWriter(&other);
            fqLeaveContext(&other);
        }
        int end = open(fifo.c_str(), O_WRONLY); // lets the open of the load go on
        close(end);
        return tookWriter;
    });
    Answer load = sendToRoot(kMemory, Q_LOADWITHDISK, {roots[kDisk]});
    EXPECT_TRUE(writer.get()) << "the reader hold was kept during the open";
    EXPECT_EQ(load.raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(kMarker));
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(0));
    EXPECT_EQ(readers(), before);
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, 0);

    setFieldOf(kDisk, Q_PATH, scratch.pathOf("missing"));
    EXPECT_EQ(sendToRoot(kMemory, Q_LOADWITHDISK, {roots[kDisk]}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(-43));
    EXPECT_EQ(readers(), before);

    std::string file = scratch.write("locked.bin", Pattern(5000));
    setFieldOf(kDisk, Q_PATH, file);
    EXPECT_EQ(helper(Q_LOCKEDLOAD, {roots[kMemory], roots[kDisk]}).raised, 0);
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(5000));
    EXPECT_EQ(readers(), before);
    EXPECT_FALSE(fqHoldsKernelWriter(machine));
    EXPECT_EQ(sendToRoot(kMemory, Q_DELETEDATA, {}).raised, 0);
}

// The file scheme's loaders clear ERRORNUMBER first and remove what a failed load left;
// a disk load names its file in gCache.
TEST_F(URLLoaders, FileSchemeLoadersCleanUpAfterThemselves) {
    std::string cache = scratch.pathOf("cache") + "/";
    fs::create_directory(cache);
    ASSERT_EQ(helper(Q_STARTCACHE, {cache}).raised, 0);
    std::string source = scratch.write("clip.mov", "moving pictures");

    Answer disk = sendTo(Q_OFILESCHEME, Q_LOADTODISK, {"file://" + source});
    ASSERT_EQ(disk.raised, 0);
    roots[kDisk] = disk.value;
    EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(0));
    std::string copy = textOf(fieldOf(kDisk, Q_PATH));
    EXPECT_EQ(copy.substr(0, cache.size()), cache);
    EXPECT_TRUE(copy.ends_with("-00000001.mov")) << copy;
    EXPECT_EQ(Scratch::contents(copy), "moving pictures");

    // A folder as source fails after the destination was made: nothing stays in the cache.
    fs::create_directory(scratch.pathOf("folder.mov"));
    disk = sendTo(Q_OFILESCHEME, Q_LOADTODISK, {"file://" + scratch.pathOf("folder.mov")});
    ASSERT_EQ(disk.raised, 0);
    roots[kDisk] = disk.value;
    EXPECT_EQ(errorNumber(kDisk), qel::makeInteger(-1302));
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);

    Answer memory = sendTo(Q_OFILESCHEME, Q_LOADTOMEMORY, {"file://" + source});
    ASSERT_EQ(memory.raised, 0);
    roots[kMemory] = memory.value;
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(0));
    EXPECT_EQ(fieldOf(kMemory, Q_SIZE), qel::makeInteger(15));
    // Loading again through the same object frees the block it held first.
    setFieldOf(kMemory, Q_ERRORNUMBER, qel::makeInteger(kMarker));
    Value first = fieldOf(kMemory, Q_DATA);
    ASSERT_EQ(sendToRoot(kMemory, Q_LOADURL, {std::string("http://h/x")}).raised, 0);
    EXPECT_EQ(errorNumber(kMemory), qel::makeInteger(qel::kRuntimeFailure));
    EXPECT_EQ(fieldOf(kMemory, Q_DATA), gqVoid);
    EXPECT_EQ(run([&] { fqLookupHandle(machine, first.payload, qel::kBufferHandleKind); }),
              qel::kRuntimeFailure);
}

} // namespace
