// The archive reader's core on test-written archives: every row's bytes or code, the
// catalogue's refusals, and working memory that does not grow with the item.

#include "archives/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive_rows.h"

namespace {

using namespace archive_test;
using vessa::archives::ArchiveEntry;
using vessa::archives::WorkBuffer;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The entry as the natives hand it to the core.
struct CoreEntry {
    std::vector<int32_t> chunks;
    ArchiveEntry entry;
    explicit CoreEntry(const Entry& written) {
        for (int64_t chunk : written.chunks)
            chunks.push_back(static_cast<int32_t>(chunk));
        entry = {written.compressed, static_cast<int32_t>(written.start), static_cast<int32_t>(written.size),
                 chunks};
    }
};

class ArchiveReader : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string archive = folder.path("media.archive");
};

TEST_F(ArchiveReader, EveryRowGivesItsBytesOrItsCode) {
    std::vector<Row> rows = writeRowsArchive(archive);
    File file(std::fopen(archive.c_str(), "rb"));
    ASSERT_TRUE(file);
    for (const Row& row : rows) {
        CoreEntry entry(row.entry);
        std::string diskPath = folder.path(row.entry.url);
        Outcome disk;
        disk.code = vessa::archives::checkEntry(entry.entry);
        disk.fileExists = disk.code == 0;
        if (disk.fileExists) {
            File out(std::fopen(diskPath.c_str(), "wb"));
            disk.code = vessa::archives::copyEntryToFile(file.get(), entry.entry, out.get());
            out.reset();
            disk.bytes = fileBytes(diskPath);
        }
        expectOutcome(disk, row.disk, std::string(row.name) + " (disk)");

        WorkBuffer item;
        Outcome memory;
        memory.code = vessa::archives::loadEntryIntoMemory(file.get(), entry.entry, item);
        if (memory.code == 0) memory.bytes.assign(item.data(), item.data() + item.size() - 1);
        expectOutcome(memory, row.memory, std::string(row.name) + " (memory)");
    }
}

TEST_F(ArchiveReader, TheCatalogueUnpacksToItsText) {
    std::vector<Row> rows = writeRowsArchive(archive, 0xDEADBEEF); // the magic is not checked
    std::vector<Entry> entries;
    for (const Row& row : rows)
        entries.push_back(row.entry);
    File file(std::fopen(archive.c_str(), "rb"));
    WorkBuffer text;
    ASSERT_EQ(vessa::archives::readCatalogue(file.get(), text), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()), text.size()), catalogueText(entries));
}

TEST_F(ArchiveReader, HeadersThatDoNotFitTheFileAreRefused) {
    using vessa::archives::ArchiveHeader;
    const std::vector<Entry> entries = {{"a", false, 16, 4, {}}};
    const struct {
        const char* what;
        void (*adjust)(ArchiveHeader&);
        int32_t code;
    } cases[] = {
        {"as written", [](ArchiveHeader&) {}, 0},
        {"catalogue past the end", [](ArchiveHeader& h) { h.catalogueOffset += 1; }, -1},
        {"stored size past the end", [](ArchiveHeader& h) { h.compressedCatalogueSize += 1; }, -1},
        {"offset and size wrapping 32 bits", [](ArchiveHeader& h) { h.catalogueOffset = 0xFFFFFFF0; }, -1},
        {"more than LZO expands",
         [](ArchiveHeader& h) { h.catalogueSize = h.compressedCatalogueSize * 256 + 1; }, -1},
        {"huge unpacked size", [](ArchiveHeader& h) { h.catalogueSize = 0xFFFFFFFF; }, -1},
        {"unpacks to less than stated", [](ArchiveHeader& h) { h.catalogueSize += 1; }, -1},
        {"unpacks to more than stated", [](ArchiveHeader& h) { h.catalogueSize -= 1; }, LZO_E_OUTPUT_OVERRUN},
        {"stored block cut short", [](ArchiveHeader& h) { h.compressedCatalogueSize -= 2; },
         LZO_E_INPUT_OVERRUN},
        {"nothing stored", [](ArchiveHeader& h) { h.compressedCatalogueSize = 0, h.catalogueSize = 0; },
         LZO_E_INPUT_OVERRUN},
    };
    for (const auto& c : cases) {
        {
            ArchiveWriter writer(archive);
            writer.addBytes({1, 2, 3, 4});
            writer.finish(entries, c.adjust);
        }
        File file(std::fopen(archive.c_str(), "rb"));
        WorkBuffer text;
        EXPECT_EQ(vessa::archives::readCatalogue(file.get(), text), c.code) << c.what;
    }
    // A file shorter than the header.
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << "0123456789";
    File file(std::fopen(archive.c_str(), "rb"));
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
    File file(std::fopen(archive.c_str(), "rb"));
    std::vector<uint64_t> peaks;
    for (const Entry& written : {small, large}) {
        CoreEntry entry(written);
        File out(std::fopen(folder.path(written.url).c_str(), "wb"));
        vessa::archives::resetReaderMemoryPeak();
        uint64_t before = vessa::archives::readerMemory().current;
        ASSERT_EQ(vessa::archives::copyEntryToFile(file.get(), entry.entry, out.get()), 0);
        peaks.push_back(vessa::archives::readerMemory().peak - before);
        EXPECT_EQ(vessa::archives::readerMemory().current, before);
    }
    EXPECT_EQ(peaks[0], peaks[1]);
    EXPECT_EQ(peaks[0], vessa::archives::kChunkInputSize + vessa::archives::kChunkOutputSize);
}

} // namespace
