// Names hash and compare without regard to case; paths build and split.

#include <cstring>
#include <string>
#include <vector>

#include "kernel_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Checks the low-level helpers for names, paths, reports and raw data, mostly through tables of
// inputs and expected results. Comparison results are reduced to their sign by the function below,
// since only the order counts and not the size of the difference. Path functions need a machine
// because they raise kRuntimeFailure on it when a result does not fit; raisedCode turns that into
// a value to compare. The report test works on a shared error count and therefore resets it first.
int sign(int32_t n) {
    return (n > 0) - (n < 0);
}

// Each further letter doubles the value so far and adds its own lower-case code: "ab" gives 2 * 97
// + 98 = 292, whereas "ba" would give 293.
TEST(Names, HashIgnoresAsciiCase) {
    EXPECT_EQ(fqComputeName("Window"), fqComputeName("WINDOW"));
    EXPECT_EQ(fqComputeName(""), 0u);
    EXPECT_EQ(fqComputeName("a"), 97u);
    EXPECT_EQ(fqComputeName("ab"), 2u * 97 + 98);
    // A byte from 0x80 up counts as a negative number, and the top bit is cleared.
    EXPECT_EQ(fqComputeName("\x80"), static_cast<uint32_t>(-128) & 0x7FFFFFFFu);
    // Doubling over 64 letters runs far past 32 bits, and the wrapped result must still have its
    // top bit clear.
    std::string longName(64, 'z');
    EXPECT_EQ(fqComputeName(longName.c_str()) & 0x80000000u, 0u);
}

TEST(Names, CompareByLoweredBytes) {
    struct Case {
        const char* a;
        const char* b;
        int expectedSign;
    };
    // "B" sorts after "a" because it is lowered to 98 first; unlowered it would be 66 and sort
    // before 97. Bytes are signed, so 0x80 is -128 and comes before 0x7f, and 0xff is -1 and comes
    // before 1. A prefix sorts before the longer name.
    const std::vector<Case> cases = {
        {"Window", "WINDOW", 0}, {"Win", "Window", -1}, {"Window", "Win", 1}, {"", "", 0},
        {"abc", "abd", -1},      {"B", "a", 1},         {"\x80", "\x7f", -1}, {"x\xff", "x\x01", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(fqCompareName(c.a, c.b)), c.expectedSign) << c.a << " vs " << c.b;
}

class Paths : public KernelFixture {};

TEST_F(Paths, MakePathJoinsFolderNameAndExtension) {
    struct Case {
        const char* folder;
        const char* name;
        const char* extension;
        const char* expected;
    };
    // A slash is added only after a folder that is not empty and lacks one, and a dot only when
    // the extension does not bring its own. A null part is left out, so a folder alone still ends
    // in a slash.
    const std::vector<Case> cases = {
        {"a/", "b", "txt", "a/b.txt"},  {"a", "b", "txt", "a/b.txt"}, {"a", "b", ".txt", "a/b.txt"},
        {nullptr, "b", "txt", "b.txt"}, {"", "b", nullptr, "b"},      {"a", nullptr, nullptr, "a/"},
    };
    for (const Case& c : cases) {
        char result[kPathBufferSize];
        fqMakePath(machine, result, sizeof result, c.folder, c.name, c.extension);
        EXPECT_STREQ(result, c.expected);
    }
}

TEST_F(Paths, SplitPathFindsTheLastSlashAndDot) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The folder keeps its slash and the extension its dot, so the three parts joined give the
    // path again. A dot counts only after the last slash: "dir.d/file" has no extension.
    const std::vector<Case> cases = {
        {"x/y/z.tar.gz", "x/y/", "z.tar", ".gz"},
        {"plain", "", "plain", ""},
        {"dir.d/file", "dir.d/", "file", ""},
        {"/abs/", "/abs/", "", ""},
    };
    for (const Case& c : cases) {
        char folder[kPathBufferSize], name[kPathBufferSize], extension[kPathBufferSize];
        fqSplitPath(machine, c.path, folder, name, extension, kPathBufferSize);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
    }
}

TEST_F(Paths, LongPathsFitUpTo4096BytesAndLongerOnesRaise) {
    char result[kPathBufferSize];
    // 4092 letters plus ".txt" make exactly 4096 bytes without the terminator; one letter more
    // must raise.
    std::string name(4092, 'n');
    fqMakePath(machine, result, sizeof result, nullptr, name.c_str(), "txt");
    EXPECT_EQ(std::string(result).size(), 4096u);

    std::string tooLong(4093, 'n');
    std::strcpy(result, "unchanged");
    EXPECT_EQ(
        raisedCode(machine,
                   [&] { fqMakePath(machine, result, sizeof result, nullptr, tooLong.c_str(), "txt"); }),
        kRuntimeFailure);
    EXPECT_STREQ(result, "unchanged") << "a path that does not fit leaves the buffer alone";

    // "folder/name" needs 11 bytes and a terminator, so here the caller's buffer size is the
    // limit.
    char small[8];
    EXPECT_EQ(
        raisedCode(machine, [&] { fqMakePath(machine, small, sizeof small, "folder", "name", nullptr); }),
        kRuntimeFailure);
    char name8[8];
    // Null stands for a part the caller does not want. The name "longername" has 10 letters and
    // cannot fit into 8 bytes.
    EXPECT_EQ(
        raisedCode(machine, [&] { fqSplitPath(machine, "a/longername.x", nullptr, name8, nullptr, 8); }),
        kRuntimeFailure);
    EXPECT_EQ(raisedCode(machine, [&] { fqMakeAbsolutePath(machine, tooLong.c_str(), small, sizeof small); }),
              kRuntimeFailure);
    fqMakeRelativePath(machine, "rel/x", result, sizeof result);
    EXPECT_STREQ(result, "rel/x");
}

TEST(Reports, OnlyErrorsAreCountedWithOrWithoutAFileName) {
    fqResetReportedErrors();
    fqReportWarning("f.q", 3, "warning %d", 1);
    fqReportProgress("Loading '%s'...", "KERNEL");
    fqReport("plain");
    fqPrint("print %s", "x");
    EXPECT_EQ(fqReportedErrorCount(), 0);
    fqReportError("f.q", 3, "error %s", "one");
    // An error without a file name counts like the one above, which makes 2.
    fqReportError(nullptr, 0, "error without a file");
    EXPECT_EQ(fqReportedErrorCount(), 2);
    fqResetReportedErrors();
    EXPECT_EQ(fqReportedErrorCount(), 0);
}

TEST(Data, CopiesAndFills) {
    char buffer[16] = "abcdefgh";
    // Source comes first, then target. The ranges overlap by four bytes; copying upwards byte by
    // byte would repeat the start and give "abababab".
    fqCopyOverlappingData(buffer, buffer + 2, 6);
    EXPECT_STREQ(buffer, "ababcdef");
    fqFillData(buffer, 3, 'z');
    EXPECT_EQ(std::string(buffer, 4), "zzzb");
    fqClearData(buffer, 16);
    EXPECT_EQ(buffer[0], 0);
    char copy[4];
    // Four bytes include the terminator, which the string comparison needs.
    fqCopyData("xyz", copy, 4);
    EXPECT_STREQ(copy, "xyz");
}

} // namespace
