// The media archive natives through qel: cURLArchives' LOADARCHIVE compiles a
// test-written archive's catalogue, its entries found by FINDENTRY go to the disk and
// memory loaders, and every row gives its bytes (disk equal to memory) or its code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_rows.h"
#include "harness.h"
#include "host_stub.h"
#include "qel/handles.h"
#include "scratch_folder.h"

namespace {

using namespace archive_test;
using harness::HarnessTest;
using qel::Value;

// Roots: 0 the catalogue, 1 the entry, 2 a loader, 3 a cFilePointer, 4 and 5 scratch.
class ArchiveNatives : public HarnessTest {
  protected:
    void TearDown() override {
        if (stream.payload != 0) closeArchive();
        HarnessTest::TearDown();
    }

    // LOADARCHIVE(path) into roots[0]; answers the code raised.
    int32_t loadCatalogue(Value path) {
        return run([&] {
            roots[4] = path;
            roots[5] = qel::fqCreate(machine, Q_CURLARCHIVES);
            roots[0] = qel::fqSend(machine, Q_LOADARCHIVE, roots[5], {roots[4]});
        });
    }
    int32_t loadCatalogue(const std::string& path) {
        Value text{};
        EXPECT_EQ(run([&] { text = string(path); }), 0);
        return loadCatalogue(text);
    }
    // Opens the archive through cFilePointer; stream is its POINTER.
    void openArchive() {
        ASSERT_EQ(run([&] {
                      roots[3] = qel::fqCreate(machine, Q_CFILEPOINTER);
                      roots[4] = string(archive);
                      stream = qel::fqSend(machine, Q_OPENFILE, roots[3], {roots[4]});
                  }),
                  0);
    }
    void closeArchive() {
        EXPECT_EQ(run([&] { qel::fqSend(machine, Q_CLOSEFILE, roots[3], {stream}); }), 0);
        stream = qel::makeValue(qel::kTagPointer, 0);
    }
    // The catalogue's entry for url in roots[1].
    void findEntry(const std::string& url) {
        ASSERT_EQ(run([&] {
                      roots[4] = string(url);
                      roots[1] = qel::fqSend(machine, Q_FINDENTRY, roots[0], {roots[4]});
                  }),
                  0);
        ASSERT_NE(roots[1], gqVoid) << url;
    }
    // The entry in roots[1] copied to target by a new disk loader.
    Outcome diskLoad(const std::string& target) {
        Outcome outcome;
        outcome.code = run([&] {
            roots[2] = qel::fqCreate(machine, Q_CURLARCHIVEDISKSTUFF);
            roots[4] = string(target);
            qel::fqSend(machine, Q_URLARCHIVEDISKLOAD, roots[2], {gqVoid, stream, roots[4], roots[1]});
        });
        outcome.fileExists = std::filesystem::exists(target);
        outcome.bytes = fileBytes(target);
        std::string path;
        EXPECT_EQ(run([&] { path = textOf(qel::fqGetField(machine, roots[2], Q_PATH)); }), 0);
        EXPECT_EQ(path, outcome.code == 0 ? target : "<not a string>") << target;
        return outcome;
    }
    // The entry in roots[1] loaded into the memory loader in roots[2].
    int32_t memoryLoad() {
        return run([&] {
            qel::fqSend(machine, Q_URLARCHIVEMEMORYLOAD, roots[2], {gqVoid, stream, roots[1]});
        });
    }
    // The memory loader's SIZE bytes of DATA; its DATA id in id.
    std::vector<uint8_t> memoryBytes(uint32_t* id = nullptr) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(run([&] {
                      Value data = qel::fqGetField(machine, roots[2], Q_DATA);
                      int32_t size = qel::integerOf(qel::fqGetField(machine, roots[2], Q_SIZE));
                      uint32_t length = 0;
                      auto* first = static_cast<uint8_t*>(fqLookupBuffer(machine, data.payload, &length));
                      EXPECT_EQ(length, static_cast<uint32_t>(size));
                      bytes.assign(first, first + size);
                      if (id != nullptr) *id = data.payload;
                  }),
                  0);
        return bytes;
    }
    int32_t deleteData() {
        return run([&] { qel::fqSend(machine, Q_URLARCHIVEDELETEDATA, roots[2]); });
    }
    void newMemoryLoader() {
        ASSERT_EQ(run([&] { roots[2] = qel::fqCreate(machine, Q_CURLARCHIVEMEMORYSTUFF); }), 0);
    }

    harness::ScratchFolder folder;
    std::string archive = folder.pathOf("media.archive");
    Value stream = qel::makeValue(qel::kTagPointer, 0);
};

TEST_F(ArchiveNatives, EveryRowGivesItsBytesOrItsCode) {
    for (uint32_t magic : {vessa::archives::kArchiveMagic, 0xDEADBEEFu}) { // the magic is not checked
        std::vector<Row> rows = writeRowsArchive(archive, magic);
        ASSERT_EQ(loadCatalogue(archive), 0) << std::hex << magic;
        openArchive();
        for (const Row& row : rows) {
            std::string what = std::string(row.name) + " (magic " + std::to_string(magic) + ")";
            findEntry(row.entry.url);
            std::string target = folder.pathOf(row.entry.url);
            std::filesystem::remove(target);
            expectOutcome(diskLoad(target), row.disk, what + " disk");

            newMemoryLoader();
            Outcome memory;
            memory.code = memoryLoad();
            if (memory.code == 0) {
                memory.bytes = memoryBytes();
                EXPECT_EQ(deleteData(), 0) << what;
            }
            expectOutcome(memory, row.memory, what + " memory");
        }
        closeArchive();
    }
}

// The catalogue's entries carry what the writer put in them.
TEST_F(ArchiveNatives, TheCatalogueCompilesIntoEntries) {
    std::vector<Row> rows = writeRowsArchive(archive);
    ASSERT_EQ(loadCatalogue(archive), 0);
    for (const Row& row : rows) {
        findEntry(row.entry.url);
        EXPECT_EQ(run([&] {
                      Value entry = roots[1];
                      EXPECT_EQ(qel::fqGetField(machine, entry, Q_COMPRESSED),
                                qel::makeBoolean(row.entry.compressed));
                      EXPECT_EQ(qel::integerOf(qel::fqGetField(machine, entry, Q_START)), row.entry.start);
                      EXPECT_EQ(qel::integerOf(qel::fqGetField(machine, entry, Q_SIZE)), row.entry.size);
                      Value count =
                          qel::fqSend(machine, Q_COUNT, qel::fqGetField(machine, roots[1], Q_CHUNKS));
                      EXPECT_EQ(qel::integerOf(count), static_cast<int32_t>(row.entry.chunks.size()));
                  }),
                  0)
            << row.name;
    }
    EXPECT_EQ(run([&] {
                  roots[4] = string("not archived");
                  EXPECT_EQ(qel::fqSend(machine, Q_FINDENTRY, roots[0], {roots[4]}), gqVoid);
              }),
              0);
}

TEST_F(ArchiveNatives, CataloguesThatCannotBeLoadedRaise) {
    for (const HeaderCase& c : kHeaderCases) {
        writeHeaderCase(archive, c);
        EXPECT_EQ(loadCatalogue(archive), c.code) << c.what;
    }
    // A catalogue that does not compile raises the compiler's code; its text is freed.
    {
        std::string text = "module is broken end;\nobject broken is";
        std::vector<uint8_t> stored =
            compressBlock(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        ArchiveWriter writer(archive);
        writer.addBytes(stored);
        writer.finish({}, [&](vessa::archives::ArchiveHeader& h) {
            h.catalogueOffset = vessa::archives::kHeaderSize;
            h.catalogueSize = static_cast<uint32_t>(text.size());
            h.compressedCatalogueSize = static_cast<uint32_t>(stored.size());
        });
    }
    EXPECT_EQ(loadCatalogue(archive), qel::kReportedErrors);

    EXPECT_EQ(loadCatalogue(folder.pathOf("missing.archive")), qel::kOutOfMemory);
    EXPECT_EQ(loadCatalogue(qel::makeInteger(5)), qel::kRuntimeFailure);
    EXPECT_EQ(loadCatalogue(std::string(1024, 'a')), qel::kRuntimeFailure);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << "0123456789";
    EXPECT_EQ(loadCatalogue(archive), -1);
}

// A second load into one object frees the first buffer; a load that fails keeps it; a
// null POINTER is deleted without freeing anything.
TEST_F(ArchiveNatives, MemoryLoadersOwnOneBuffer) {
    std::vector<Row> rows = writeRowsArchive(archive);
    ASSERT_EQ(loadCatalogue(archive), 0);
    openArchive();
    newMemoryLoader();
    findEntry("raw.bin");
    ASSERT_EQ(memoryLoad(), 0);
    uint32_t first = 0;
    std::vector<uint8_t> raw = memoryBytes(&first);
    EXPECT_EQ(raw, rows[0].memory.bytes);

    findEntry("negative.bin");
    EXPECT_EQ(memoryLoad(), -1);
    uint32_t kept = 0;
    EXPECT_EQ(memoryBytes(&kept), raw);
    EXPECT_EQ(kept, first);

    findEntry("compressed.bin");
    ASSERT_EQ(memoryLoad(), 0);
    uint32_t second = 0;
    EXPECT_EQ(memoryBytes(&second), rows[1].memory.bytes);
    EXPECT_EQ(run([&] { fqLookupBuffer(machine, first, nullptr); }), qel::kRuntimeFailure);

    EXPECT_EQ(deleteData(), 0);
    EXPECT_EQ(run([&] { EXPECT_EQ(qel::fqGetField(machine, roots[2], Q_DATA), gqVoid); }), 0);
    EXPECT_EQ(run([&] { fqLookupBuffer(machine, second, nullptr); }), qel::kRuntimeFailure);
    // DATA no POINTER any more: the release refuses it.
    EXPECT_EQ(deleteData(), qel::kRuntimeFailure);
    ASSERT_EQ(run([&] { qel::fqPutField(machine, roots[2], Q_DATA, qel::makeValue(qel::kTagPointer, 0)); }),
              0);
    EXPECT_EQ(deleteData(), 0);
    EXPECT_EQ(run([&] { EXPECT_EQ(qel::fqGetField(machine, roots[2], Q_DATA), gqVoid); }), 0);
}

// Arguments of the wrong kind raise before a file is made; a disk file that cannot be
// made raises 12.
TEST_F(ArchiveNatives, LoadersRefuseWhatTheyCannotUse) {
    writeRowsArchive(archive);
    ASSERT_EQ(loadCatalogue(archive), 0);
    openArchive();
    findEntry("raw.bin");
    std::string target = folder.pathOf("out.bin");
    Value realStream = stream;
    stream = qel::makeValue(qel::kTagPointer, stream.payload + 1); // forged
    EXPECT_EQ(diskLoad(target).code, qel::kRuntimeFailure);
    newMemoryLoader();
    EXPECT_EQ(memoryLoad(), qel::kRuntimeFailure);
    stream = realStream;
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(diskLoad(folder.pathOf("no folder/out.bin")).code, qel::kOutOfMemory);
    // An entry whose START is no INTEGER, and one whose CHUNKS is no vector.
    for (bool compressed : {false, true}) {
        ASSERT_EQ(run([&] {
                      roots[1] = qel::fqCreate(machine, Q_CURLARCHIVEENTRY);
                      qel::fqPutField(machine, roots[1], Q_COMPRESSED, qel::makeBoolean(compressed));
                      qel::fqPutField(machine, roots[1], Q_START, qel::makeInteger(16));
                      qel::fqPutField(machine, roots[1], Q_SIZE, qel::makeInteger(4));
                      roots[4] = string("16");
                      qel::fqPutField(machine, roots[1], compressed ? Q_CHUNKS : Q_START, roots[4]);
                  }),
                  0);
        EXPECT_EQ(diskLoad(target).code, qel::kRuntimeFailure) << compressed;
        newMemoryLoader();
        EXPECT_EQ(memoryLoad(), qel::kRuntimeFailure) << compressed;
    }
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
