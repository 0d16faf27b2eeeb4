// File Manager: forks opened by path for reading, their length, asynchronous reads whose
// completions run on the interrupt executor, and closing a fork while reads are queued.
#include "../resources/resource_fixture.h"

#include <toolbox/file_param_blocks.h>
#include <toolbox/interrupt_executor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using resource_test::ScratchFolder;

// A file of count bytes where byte i is i % 251.
std::string Pattern(std::size_t count) {
    // With a period of 251, block-sized offsets do not line up with the pattern: byte 4096 is 80,
    // not 0, so data read from the wrong block shows.
    std::string bytes(count, '\0');
    for (std::size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>(index % 251);
    return bytes;
}

// Opens a path's data fork for reading; 0 on failure (a test failure too).
FSIORefNum OpenForReading(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    HFSUniStr255 name;
    EXPECT_EQ(FSGetDataForkName(&name), noErr);
    FSIORefNum refNum = 0;
    EXPECT_EQ(FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &refNum), noErr);
    return refNum;
}

// A read with its own buffer; its completion notes the result, the count and whether it
// ran at interrupt level.
struct Read {
    // Has to stay the first member, since Completed receives only the block's address and casts it
    // back to the whole Read.
    ParamBlockRec block{};
    std::vector<char> buffer;
    // Atomic because the completion runs on the executor while the test looks at the values from
    // its own thread.
    std::atomic<int> completions{0};
    std::atomic<bool> atInterrupt{false};

    static void Completed(ParmBlkPtr block) {
        auto* read = reinterpret_cast<Read*>(block); // block is the first member
        // Stored before the count goes up, so whoever sees the completion counted also sees the
        // right level.
        read->atInterrupt = AtInterruptLevel();
        read->completions.fetch_add(1);
    }

    // The block keeps a pointer into the buffer, so a Read must stay alive until its completion
    // has run. The count must not be negative here, because it becomes the buffer's size.
    Read(FSIORefNum refNum, long offset, long count) : buffer(static_cast<std::size_t>(count)) {
        block.ioParam.ioCompletion = NewIOCompletionUPP(&Completed);
        block.ioParam.ioRefNum = refNum;
        block.ioParam.ioBuffer = buffer.data();
        block.ioParam.ioReqCount = count;
        block.ioParam.ioPosMode = fsFromStart;
        block.ioParam.ioPosOffset = offset;
    }
};

TEST(ParamBlockReads, ReadsCompleteOnTheExecutorWithResultAndCount) {
    ScratchFolder folder;
    const std::string bytes = Pattern(10000);
    const FSIORefNum refNum = OpenForReading(folder.Write("data.bin", bytes));
    long length = 0;
    ASSERT_EQ(GetEOF(refNum, &length), noErr);
    EXPECT_EQ(length, 10000);

    struct Case {
        long offset, count;
        OSErr result;
        long actual;
    };
    // A read that ends exactly at the end of the file, 5000 + 5000, is no error. From 9000 only
    // 1000 of the 2000 bytes exist, so they arrive with eofErr, and a read of zero bytes succeeds.
    const Case cases[] = {{0, 4096, noErr, 4096},
                          {5000, 5000, noErr, 5000},
                          {9000, 2000, eofErr, 1000},
                          {10000, 10, eofErr, 0},
                          {123, 0, noErr, 0}};
    // Each Read is allocated on its own: its atomics cannot be moved, and the queued blocks must
    // keep their addresses while the vector grows.
    std::vector<std::unique_ptr<Read>> reads;
    for (const Case& c : cases) {
        reads.push_back(std::make_unique<Read>(refNum, c.offset, c.count));
        ASSERT_EQ(PBReadAsync(&reads.back()->block), noErr);
    }
    // Closing serves as the barrier: it returns after the queued reads have completed, so the loop
    // below needs no wait of its own.
    ASSERT_EQ(FSClose(refNum), noErr) << "waits for the reads";
    for (std::size_t index = 0; index < reads.size(); ++index) {
        const Case& c = cases[index];
        const Read& read = *reads[index];
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(read.completions.load(), 1);
        EXPECT_TRUE(read.atInterrupt.load());
        EXPECT_EQ(read.block.ioParam.ioResult, c.result);
        EXPECT_EQ(read.block.ioParam.ioActCount, c.actual);
        EXPECT_EQ(std::string(read.buffer.data(), static_cast<std::size_t>(c.actual)),
                  bytes.substr(static_cast<std::size_t>(c.offset), static_cast<std::size_t>(c.actual)));
    }
}

TEST(ParamBlockReads, ImmediateErrorsRunNoCompletion) {
    ScratchFolder folder;
    const FSIORefNum refNum = OpenForReading(folder.Write("small.bin", Pattern(100)));
    struct Case {
        const char* what;
        FSIORefNum refNum;
        long offset, count;
        SInt16 mode;
        bool buffer;
        OSErr result;
    };
    // Each row spoils one part of an otherwise valid request, so the expected error has a single
    // cause.
    const Case cases[] = {{"closed fork", 0, 0, 10, fsFromStart, true, rfNumErr},
                          {"unknown fork", 31000, 0, 10, fsFromStart, true, rfNumErr},
                          {"negative count", refNum, 0, -1, fsFromStart, true, paramErr},
                          {"negative offset", refNum, -5, 10, fsFromStart, true, paramErr},
                          {"no buffer", refNum, 0, 10, fsFromStart, false, paramErr},
                          {"at the mark", refNum, 0, 10, fsAtMark, true, paramErr}};
    for (const Case& c : cases) {
        // The buffer gets at least one byte, as a count of -1 would turn into a huge size; the
        // row's real count goes into the block right after.
        Read read(c.refNum, c.offset, c.count > 0 ? c.count : 1);
        read.block.ioParam.ioReqCount = c.count;
        read.block.ioParam.ioPosMode = c.mode;
        if (!c.buffer) read.block.ioParam.ioBuffer = nullptr;
        EXPECT_EQ(PBReadAsync(&read.block), c.result) << c.what;
        // The error is both returned and stored in the block, so code that looks only at the block
        // sees it too.
        EXPECT_EQ(read.block.ioParam.ioResult, c.result) << c.what;
        // Lets the executor run dry first; otherwise a completion queued by mistake could run
        // after the check had already passed.
        WaitForInterruptExecutorIdle();
        EXPECT_EQ(read.completions.load(), 0) << c.what;
    }
    EXPECT_EQ(FSClose(refNum), noErr);
    EXPECT_EQ(FSClose(refNum), rfNumErr);
    long length = 0;
    EXPECT_EQ(GetEOF(refNum, &length), rfNumErr);
}

TEST(ParamBlockReads, FilesAndFoldersThatCannotBeOpened) {
    ScratchFolder folder;
    folder.Write("dir/file", "x");
    FSRef ref{};
    // A folder can have a reference, so the refusal comes from opening it. A missing item already
    // fails when its reference is made.
    EXPECT_EQ(toolbox::files::MakeRefFromPath(folder.PathOf("dir"), ref), noErr);
    FSIORefNum refNum = 0;
    EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &refNum), notAFileErr);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.PathOf("missing").c_str()), &ref, nullptr),
              fnfErr);
}

} // namespace
