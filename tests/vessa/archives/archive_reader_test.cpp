// The archive reader's core on test-written archives: every row's bytes or code, the
// catalogue's refusals, and working memory that does not grow with the item.

#include "archives/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive_rows.h"
#include "scratch_folder.h"

namespace {

using namespace archive_test;
using vessa::archives::ArchiveEntry;
using vessa::archives::WorkBuffer;

// The entry as the natives hand it to the core.
struct CoreEntry {
    // Filled before entry is assigned, since entry is built from this vector.
    std::vector<int32_t> chunks;
    ArchiveEntry entry;
    explicit CoreEntry(const Entry& written) {
        // The writer keeps 64-bit numbers and the core takes 32-bit ones. The rows all fit: the
        // largest start is a little past kTailOffset, 17830113, and the negative values -1 and -16
        // keep their sign, so the core still sees them as negative.
        for (int64_t chunk : written.chunks)
            chunks.push_back(static_cast<int32_t>(chunk));
        entry = {written.compressed, static_cast<int32_t>(written.start), static_cast<int32_t>(written.size),
                 chunks};
    }
};

class ArchiveReader : public ::testing::Test {
  protected:
    harness::ScratchFolder folder;
    // Declared after folder because its initializer calls folder.pathOf, and members are
    // initialized in declaration order.
    std::string archive = folder.pathOf("media.archive");
};

TEST_F(ArchiveReader, EveryRowGivesItsBytesOrItsCode) {
    std::vector<Row> rows = writeRowsArchive(archive);
    OwnedFile file(std::fopen(archive.c_str(), "rb"));
    ASSERT_TRUE(file);
    for (const Row& row : rows) {
        CoreEntry entry(row.entry);
        std::string diskPath = folder.pathOf(row.entry.url);
        Outcome disk;
        // The check comes before the file is opened, so a refused entry leaves fileExists false,
        // as its row expects.
        disk.code = vessa::archives::checkEntry(entry.entry);
        disk.fileExists = disk.code == 0;
        if (disk.fileExists) {
            OwnedFile out(std::fopen(diskPath.c_str(), "wb"));
            disk.code = vessa::archives::copyEntryToFile(file.get(), entry.entry, out.get());
            // Closing flushes the buffered bytes before fileBytes reads the path again. The bytes
            // are read after a failed copy too: the corrupt row expects its first 4096 bytes to
            // stay on disk.
            out.reset();
            disk.bytes = fileBytes(diskPath);
        }
        expectOutcome(disk, row.disk, std::string(row.name) + " (disk)");

        WorkBuffer item;
        Outcome memory;
        // No checkEntry here: the load itself must give -1 for the refused rows.
        memory.code = vessa::archives::loadEntryIntoMemory(file.get(), entry.entry, item);
        // The buffer is one byte longer than the item, so the last byte is left out; an empty item
        // has size 1 and gives no bytes. After a failure bytes stays empty, which expectOutcome
        // compares as well.
        if (memory.code == 0) memory.bytes.assign(item.data(), item.data() + item.size() - 1);
        expectOutcome(memory, row.memory, std::string(row.name) + " (memory)");
    }
}

TEST_F(ArchiveReader, TheCatalogueUnpacksToItsText) {
    std::vector<Row> rows = writeRowsArchive(archive, 0xDEADBEEF); // the magic is not checked
    std::vector<Entry> entries;
    for (const Row& row : rows)
        entries.push_back(row.entry);
    OwnedFile file(std::fopen(archive.c_str(), "rb"));
    WorkBuffer text;
    ASSERT_EQ(vessa::archives::readCatalogue(file.get(), text), 0);
    // The whole buffer is compared, with no extra byte to drop as there is for items.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()), text.size()), catalogueText(entries));
}

TEST_F(ArchiveReader, HeadersThatDoNotFitTheFileAreRefused) {
    for (const HeaderCase& c : kHeaderCases) {
        writeHeaderCase(archive, c);
        // Opened anew for each case, after the archive has been rewritten with that case's header.
        OwnedFile file(std::fopen(archive.c_str(), "rb"));
        WorkBuffer text;
        EXPECT_EQ(vessa::archives::readCatalogue(file.get(), text), c.code) << c.what;
    }
    // A file shorter than the header.
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << "0123456789";
    OwnedFile file(std::fopen(archive.c_str(), "rb"));
    WorkBuffer text;
    EXPECT_EQ(vessa::archives::readCatalogue(file.get(), text), -1);
}

// The disk loader moves items through fixed blocks: its working memory is the same for an
// item of 64 KB and one of 1 MB.
TEST_F(ArchiveReader, DiskLoadsUseFixedWorkingMemory) {
    ArchiveWriter writer(archive);
    Entry small = writer.addCompressed("small", sampleBytes(64 << 10, 5));
    Entry large = writer.addCompressed("large", sampleBytes(1 << 20, 6));
    writer.finish({small, large});
    writer.close();
    OwnedFile file(std::fopen(archive.c_str(), "rb"));
    std::vector<uint64_t> peaks;
    for (const Entry& written : {small, large}) {
        CoreEntry entry(written);
        OwnedFile out(std::fopen(folder.pathOf(written.url).c_str(), "wb"));
        // Without the reset, the second pass would still report the first item's peak. Subtracting
        // before leaves out memory already held when the copy starts.
        vessa::archives::resetReaderMemoryPeak();
        uint64_t before = vessa::archives::readerMemory().current;
        ASSERT_EQ(vessa::archives::copyEntryToFile(file.get(), entry.entry, out.get()), 0);
        peaks.push_back(vessa::archives::readerMemory().peak - before);
        EXPECT_EQ(vessa::archives::readerMemory().current, before);
    }
    EXPECT_EQ(peaks[0], peaks[1]);
    // The peak is one input block and one output block held together, however many chunks pass
    // through them.
    EXPECT_EQ(peaks[0], vessa::archives::kChunkInputSize + vessa::archives::kChunkOutputSize);
}

} // namespace
