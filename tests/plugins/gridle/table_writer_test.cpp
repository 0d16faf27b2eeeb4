// The table file writer: stored cells, the bytes of a written file, and failures that
// must be reported (a full device, a path that cannot be created).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "table/table_writer.h"

namespace {

// Checks the table writer at two levels: the stored form of a single cell, and the bytes a whole
// run of calls leaves on disk. Cells are passed as spans that borrow a string's bytes, so the
// string must live until the call returns; a temporary argument does. The file tests go from
// opening through writing to finish(), whose answer must tell of a write that failed on the way.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(StoredCells, TabAndCarriageReturnAreStoredEverythingElseStays) {
    // The literals are split after \x1D and \x0B because a hex escape takes in the hex digits that
    // follow it, and b is one.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\x1D"
                 "b"},
        {"a\rb", "a\x0B"
                 "b"},
        {"a\nb", "a\nb"},
        {"\t\r\t", "\x1D\x0B\x1D"},
        {"", ""},
    };
    for (const auto& [cell, stored] : cases) {
        std::string original = cell;
        EXPECT_EQ(gridle::storedCell(bytesOf(original)), stored);
        EXPECT_EQ(original, cell) << "the cell itself changed";
    }
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TableFileWriting, WritesTheMarkAndRows) {
    // The process id in the name keeps test processes running side by side off each other's file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gridle-writer-" + std::to_string(getpid()) + ".txt");
    {
        // The writer lives in an inner scope, so it is destroyed before the file is read back.
        gridle::TableFileWriter writer(path.c_str());
        ASSERT_TRUE(writer.opened());
        EXPECT_TRUE(writer.writeByteOrderMark());
        EXPECT_TRUE(writer.writeCell(bytesOf("a\tb"), false, ','));
        EXPECT_TRUE(writer.writeCell(bytesOf("c"), true, ','));
        EXPECT_TRUE(writer.finish());
    }
    EXPECT_EQ(fileText(path), "\xEF\xBB\xBF"
                              "a\x1D"
                              "b,c\n");
    std::filesystem::remove(path);
}

TEST(TableFileWriting, AFullDeviceIsReported) {
    gridle::TableFileWriter writer("/dev/full");
    ASSERT_TRUE(writer.opened());
    // These two answers are ignored: the device opens normally, and buffered output may not fail
    // until finish().
    writer.writeByteOrderMark();
    writer.writeCell(bytesOf("cell"), true, '\t');
    EXPECT_FALSE(writer.finish());
}

TEST(TableFileWriting, APathThatCannotBeCreatedDoesNotOpen) {
    gridle::TableFileWriter writer("/nonexistent-folder/table.txt");
    EXPECT_FALSE(writer.opened());
    EXPECT_FALSE(writer.writeByteOrderMark());
    EXPECT_FALSE(writer.finish());
}

} // namespace
