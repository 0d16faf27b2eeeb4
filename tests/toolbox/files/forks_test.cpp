// File Manager forks: opening, positions, reads to the end, sizes and the no-cache mode.
#include "../resources/resource_fixture.h"

#include <toolbox/files.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using resource_test::ScratchFolder;
namespace fs = std::filesystem;

// Needs an existing item, so tests that want a missing one make the reference first and remove the
// file afterwards.
FSRef RefOf(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(toolbox::files::MakeRefFromPath(path, ref), noErr) << path;
    return ref;
}

// Opens the data fork of path.
FSIORefNum Open(const std::string& path, SInt8 permissions) {
    // Asks for the data fork by the name the File Manager itself gives, while other tests pass a
    // zero length and a null name. The caller owns the returned fork and has to close it.
    FSRef ref = RefOf(path);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    EXPECT_EQ(FSOpenFork(&ref, dataFork.length, dataFork.unicode, permissions, &fork), noErr) << path;
    return fork;
}

// Reads through a stream rather than a fork, so a fault in the fork calls cannot hide itself. A
// file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(Forks, OpeningChecksForkPermissionAndItem) {
    ScratchFolder folder;
    std::string file = folder.Write("a.txt", "abc");
    fs::create_directory(folder.PathOf("dir"));
    // Both references are taken while the items exist. The file is removed further down, so the
    // last open fails on the lookup of the item and not on the reference.
    FSRef ref = RefOf(file), dir = RefOf(folder.PathOf("dir"));
    FSIORefNum fork = 0;
    UniChar resource[] = {'R', 'E', 'S'};
    EXPECT_EQ(FSOpenFork(&ref, 3, resource, fsRdPerm, &fork), errFSForkNotFound);
    EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, 0, &fork), paramErr);
    // Linux lets a folder be opened for reading but not for writing, so the two permissions can
    // fail at different points; both must still report notAFileErr.
    EXPECT_EQ(FSOpenFork(&dir, 0, nullptr, fsRdPerm, &fork), notAFileErr);
    EXPECT_EQ(FSOpenFork(&dir, 0, nullptr, fsWrPerm, &fork), notAFileErr);
    fs::remove(file);
    EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), fnfErr);
    // None of the failed opens may touch the output, which is why Open can start from 0 and return
    // it on failure.
    EXPECT_EQ(fork, 0);
}

TEST(Forks, ReadsAndWritesAtEveryPositionMode) {
    ScratchFolder folder;
    std::string file = folder.Write("data", "0123456789");
    FSIORefNum fork = Open(file, fsRdWrPerm);
    struct Case {
        UInt16 mode;
        SInt64 offset;
        ByteCount count;
        std::string read;
        OSErr status;
    };
    // The mark after each row is where the row's read ended.
    const Case cases[] = {
        {fsFromStart, 2, 3, "234", noErr},
        {fsAtMark, 99, 2, "56", noErr},
        {fsFromMark, 1, 2, "89", noErr},
        {fsFromLEOF, -4, 2, "67", noErr},
        {fsFromStart, 8, 5, "89", eofErr},
        {fsAtMark, 0, 4, "", eofErr},
        {fsFromStart | noCacheMask, 0, 1, "0", noErr},
        {fsFromMark, -5, 1, "", posErr},
    };
    // The rows depend on their order, since each starts from the mark left by the one before. The
    // mark runs 5, 7 (the offset 99 is ignored at the mark), 10, 8, 10, 10, 1; the last row then
    // asks for 1 - 5 = -4, before the start, and gets posErr.
    for (const Case& test : cases) {
        char buffer[16] = {};
        // The odd starting value shows that the count is stored on failure too: the rows that read
        // nothing must set it to 0.
        ByteCount actual = 77;
        EXPECT_EQ(FSReadFork(fork, test.mode, test.offset, test.count, buffer, &actual), test.status)
            << test.read;
        EXPECT_EQ(std::string(buffer, actual), test.read);
    }
    ByteCount written = 0;
    // The first write lands at the end and grows the file from 10 to 13 bytes. The second replaces
    // "12" in place without changing the length, which gives the contents checked after the close.
    ASSERT_EQ(FSWriteFork(fork, fsFromLEOF, 0, 3, "abc", &written), noErr);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 1, 2, "XY", &written), noErr);
    EXPECT_EQ(written, 2u);
    // A refused mode must write nothing; a stray "z" would show up in the contents below.
    EXPECT_EQ(FSWriteFork(fork, 0x04, 0, 1, "z", &written), errFSBadPosMode);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(Contents(file), "0XY3456789abc");
    EXPECT_EQ(FSCloseFork(fork), rfNumErr);
    char byte;
    EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 1, &byte, nullptr), rfNumErr);
}

TEST(Forks, PermissionsSizeAndMark) {
    ScratchFolder folder;
    std::string file = folder.Write("data", "0123456789");
    // Two forks on one file, each with its own permission and mark. Write permission alone does
    // not allow reading.
    FSIORefNum reader = Open(file, fsRdPerm), writer = Open(file, fsWrPerm);
    char buffer[4];
    EXPECT_EQ(FSWriteFork(reader, fsAtMark, 0, 1, "x", nullptr), wrPermErr);
    EXPECT_EQ(FSReadFork(writer, fsAtMark, 0, 1, buffer, nullptr), wrPermErr);
    EXPECT_EQ(FSSetForkSize(reader, fsFromStart, 0), wrPermErr);

    SInt64 size = 0;
    // The mark is put at 8 first, so that cutting the file to 4 bytes leaves it beyond the new
    // end.
    ASSERT_EQ(FSSetForkPosition(writer, fsFromStart, 8), noErr);
    ASSERT_EQ(FSSetForkSize(writer, fsFromStart, 4), noErr);
    ASSERT_EQ(FSGetForkSize(writer, &size), noErr);
    EXPECT_EQ(size, 4);
    // The mark followed the end back; a write at the mark appends.
    ASSERT_EQ(FSWriteFork(writer, fsAtMark, 0, 1, "!", nullptr), noErr);
    EXPECT_EQ(Contents(file), "0123!");
    // From the end, the offset is an amount to grow by: 5 + 1,048,576 bytes. The reader then
    // reports the new size although the other fork made the change.
    ASSERT_EQ(FSSetForkSize(writer, fsFromLEOF, 1 << 20), noErr);
    ASSERT_EQ(FSGetForkSize(reader, &size), noErr);
    EXPECT_EQ(size, 5 + (1 << 20));
    // Both directions out of the file are refused, with different errors: past the end is eofErr,
    // before the start is posErr.
    EXPECT_EQ(FSSetForkPosition(reader, fsFromStart, size + 1), eofErr);
    EXPECT_EQ(FSSetForkPosition(reader, fsFromStart, -1), posErr);
    EXPECT_EQ(FSCloseFork(reader), noErr);
    EXPECT_EQ(FSCloseFork(writer), noErr);
}

// A copy in 10,240-byte blocks ends on an empty read reporting eofErr when the length is
// a multiple of the block, and on a short one otherwise.
TEST(Forks, BlockCopiesEndOnEndOfFile) {
    ScratchFolder folder;
    for (std::size_t length : {0u, 1u, 10240u, 20480u, 25000u}) {
        std::string bytes(length, '\0');
        // The second term matters: index * 7 alone repeats every 256 bytes, and a block is 40 *
        // 256 bytes, so all full blocks would be equal and a repeated or swapped one would go
        // unnoticed.
        for (std::size_t index = 0; index < length; ++index)
            bytes[index] = static_cast<char>(index * 7 + index / 251);
        std::string source = folder.Write("source", bytes);
        std::string target = folder.Write("target", "");
        FSIORefNum from = Open(source, fsRdPerm), to = Open(target, fsWrPerm);
        std::vector<char> block(10240);
        int reads = 0;
        OSErr status = noErr;
        // The last bytes can arrive together with eofErr, so the block is written before the
        // status ends the loop. With 25,000 bytes the reads give 10,240, 10,240 and 4,520 with
        // eofErr, three in all; with 20,480 the third read is empty.
        while (status == noErr) {
            ByteCount got = 0;
            status = FSReadFork(from, fsAtMark | noCacheMask, 0, block.size(), block.data(), &got);
            ++reads;
            if (got > 0) {
                ASSERT_EQ(FSWriteFork(to, fsAtMark | noCacheMask, 0, got, block.data(), nullptr), noErr);
            }
        }
        EXPECT_EQ(status, eofErr);
        EXPECT_EQ(reads, static_cast<int>(length / 10240 + 1)) << length;
        FSCloseFork(from);
        FSCloseFork(to);
        EXPECT_EQ(Contents(target), bytes) << length;
    }
}

// Pages of path in the page cache among its first `bytes`.
std::size_t ResidentPages(const std::string& path, std::size_t bytes) {
    // Mapping the file does not read it, so measuring does not itself fill the cache. The mapping
    // stays valid after the descriptor is closed.
    int descriptor = open(path.c_str(), O_RDONLY);
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, descriptor, 0);
    close(descriptor);
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up so that a partly used last page counts; mincore writes one byte per page and only
    // the lowest bit of it has a meaning.
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    mincore(map, bytes, resident.data());
    munmap(map, bytes);
    std::size_t count = 0;
    for (unsigned char flag : resident)
        count += flag & 1;
    return count;
}

// Bytes moved without caching leave the page cache a window at a time: after reading or
// writing 12 MB in small blocks, the first 8 MB are no longer cached. (Memory-backed
// file systems keep files in the cache by nature, so the test needs a disk.)
TEST(Forks, NoCacheTransfersLeaveThePageCache) {
    ScratchFolder folder;
    struct statfs volume;
    ASSERT_EQ(statfs(folder.PathOf("").c_str(), &volume), 0);
    if (volume.f_type == TMPFS_MAGIC || volume.f_type == RAMFS_MAGIC) GTEST_SKIP() << "memory-backed volume";
    // The last 4 MB stay unchecked, because the newest window may still be cached when the copy
    // ends.
    constexpr std::size_t kLength = 12 << 20, kChecked = 8 << 20;
    std::string source = folder.Write("source", std::string(kLength, 'q'));
    std::string target = folder.Write("target", "");
    {
        int descriptor = open(source.c_str(), O_RDONLY);
        fsync(descriptor); // clean pages, which a drop can let go
        close(descriptor);
    }
    // Without this check the final one could pass merely because the source was never cached.
    ASSERT_GT(ResidentPages(source, kChecked), 0u);
    FSIORefNum from = Open(source, fsRdPerm), to = Open(target, fsWrPerm);
    std::vector<char> block(10240);
    ByteCount got = 0;
    // The length is no multiple of the block: after 1,228 full blocks, 8,192 bytes arrive with
    // eofErr. The test on got lets that block be written, and the next, empty read ends the loop.
    while (FSReadFork(from, fsAtMark | noCacheMask, 0, block.size(), block.data(), &got) == noErr || got > 0)
        ASSERT_EQ(FSWriteFork(to, fsAtMark | noCacheMask, 0, got, block.data(), nullptr), noErr);
    FSCloseFork(from);
    FSCloseFork(to);
    // Checked before the cache, since a target that was never filled would have no cached pages
    // either.
    ASSERT_EQ(fs::file_size(target), kLength);
    EXPECT_EQ(ResidentPages(source, kChecked), 0u);
    EXPECT_EQ(ResidentPages(target, kChecked), 0u);
}

} // namespace
