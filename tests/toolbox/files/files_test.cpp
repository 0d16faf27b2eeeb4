// File Manager: the errno table, file references and their canonical paths, aliases.
#include "../resources/resource_fixture.h"

#include <toolbox/files.h>
#include <toolbox/memory.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using resource_test::ScratchFolder;

// Reference of a path, expecting success.
FSRef RefOf(const std::string& path, bool* isDirectory = nullptr) {
    // EXPECT is used because an ASSERT macro cannot return out of a function with a result. After
    // a failure the caller goes on with whatever ref holds.
    FSRef ref{};
    EXPECT_EQ(toolbox::files::MakeRefFromPath(path, ref, isDirectory), noErr) << path;
    return ref;
}

// Canonical path of a reference, expecting success.
std::string PathOf(const FSRef& ref) {
    // The starting value is empty, so a call that fails without writing a path gives an empty
    // string and the caller's comparison fails too.
    std::string path;
    EXPECT_EQ(toolbox::files::PathFromRef(ref, path), noErr);
    return path;
}

// References are compared as raw bytes over the whole hidden array. That works only while one item
// yields identical bytes however its path was spelled, which the spellings test checks.
bool SameRef(const FSRef& a, const FSRef& b) {
    return std::memcmp(a.hidden, b.hidden, sizeof a.hidden) == 0;
}

// The real location of the scratch folder (the temporary folder may be a symbolic link).
std::string Canonical(const std::string& path) {
    // canonical throws when the item does not exist, so callers must take this path before they
    // remove the file.
    return std::filesystem::canonical(path).string();
}

TEST(ErrnoTable, EveryRow) {
    struct Row {
        int errorNumber;
        OSStatus status;
    };
    // Most statuses are plain numbers rather than constants, so a constant with a changed value
    // cannot hide a wrong row. Several errors share one status, for example EACCES and EPERM both
    // give -5000, so the errno cannot be recovered from it.
    const Row rows[] = {
        {0, noErr},       {ENOENT, -43}, {ENOTDIR, -120},     {EEXIST, -48},  {EACCES, -5000}, {EPERM, -5000},
        {ENOSPC, -34},    {EDQUOT, -34}, {ENAMETOOLONG, -37}, {EROFS, -44},   {EBUSY, -47},    {ETXTBSY, -47},
        {ENOTEMPTY, -47}, {EMFILE, -42}, {ENFILE, -42},       {ENOMEM, -108}, {EISDIR, -1302}, {EINVAL, -50},
        {EIO, -36},       {EAGAIN, -36}, {EXDEV, -36}};
    for (const Row& row : rows)
        EXPECT_EQ(OSStatusFromErrno(row.errorNumber), row.status) << std::strerror(row.errorNumber);
}

TEST(FileReferences, SpellingsOfOneItemGiveOneCanonicalReference) {
    ScratchFolder folder;
    std::string file = folder.Write("docs/show.xp", "x");
    std::filesystem::create_symlink(file, folder.PathOf("link.xp"));
    std::string canonical = Canonical(file);

    // Starts as true so that the false expected below must have been written by the call.
    bool isDirectory = true;
    FSRef direct = RefOf(file, &isDirectory);
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(PathOf(direct), canonical);
    // Each spelling has to reduce to the same bytes: a "." step, a ".." step, a symbolic link and
    // a doubled slash. The link row shows that a reference names the link's target and not the
    // link itself.
    for (const std::string& spelling :
         {folder.PathOf("docs/./show.xp"), folder.PathOf("docs/../docs/show.xp"), folder.PathOf("link.xp"),
          folder.PathOf("") + "/docs//show.xp"}) {
        FSRef other = RefOf(spelling);
        EXPECT_TRUE(SameRef(direct, other)) << spelling;
    }

    // isDirectory is false from the file above, so the true expected here must come from this
    // call.
    FSRef docs = RefOf(folder.PathOf("docs/"), &isDirectory);
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(PathOf(docs), Canonical(folder.PathOf("docs"))); // no trailing "/"
}

TEST(FileReferences, RelativePathsStartAtTheWorkingFolder) {
    ScratchFolder folder;
    std::string file = folder.Write("a.txt", "x");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.PathOf(""));
    FSRef ref{};
    OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>("a.txt"), &ref, nullptr);
    // The working folder belongs to the whole process, so it is put back before the ASSERT, whose
    // early return would otherwise leave later tests in the scratch folder. The path is read back
    // only afterwards, which shows that the reference does not depend on the working folder.
    std::filesystem::current_path(before);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(PathOf(ref), Canonical(file));
}

TEST(FileReferences, FailuresReadThroughTheErrnoTable) {
    ScratchFolder folder;
    folder.Write("file", "x");
    struct Case {
        std::string path;
        OSStatus status;
    };
    // The failures come from different causes: no such item, an empty path, a file used as a
    // folder, and a 300-byte name, which is over the 255-byte limit of common Linux file systems.
    const Case cases[] = {{folder.PathOf("missing"), fnfErr},
                          {"", fnfErr},
                          {folder.PathOf("file/inside"), dirNFErr},
                          {folder.PathOf(std::string(300, 'n')), bdNamErr}};
    for (const Case& test : cases) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(test.path.c_str()), &ref, nullptr),
                  test.status)
            << test.path;
    }
    FSRef ref{};
    // The explicit length of 3 keeps the NUL inside the view; built from the literal alone, it
    // would end after "a" and the refusal would not be tested.
    EXPECT_EQ(toolbox::files::MakeRefFromPath(std::string_view("a\0b", 3), ref), paramErr);
}

TEST(FileReferences, MakePathChecksBufferReferenceAndItem) {
    ScratchFolder folder;
    std::string file = folder.Write("gone.txt", "x");
    FSRef ref = RefOf(file);
    std::string canonical = Canonical(file);

    // The buffer holds exactly the path and its terminator. The 0xEE fill means that the NUL which
    // ends the string below has to be written by the call.
    std::vector<UInt8> buffer(canonical.size() + 1, 0xEE);
    ASSERT_EQ(FSRefMakePath(&ref, buffer.data(), static_cast<UInt32>(buffer.size())), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data())), canonical);
    // One byte less leaves room for the path but not for its terminator, so the call refuses
    // instead of cutting the path.
    EXPECT_EQ(FSRefMakePath(&ref, buffer.data(), static_cast<UInt32>(canonical.size())), bdNamErr);

    FSRef zero{};
    EXPECT_EQ(FSRefMakePath(&zero, buffer.data(), 1024), errFSBadFSRef);
    FSRef forged = ref;
    forged.hidden[4] ^= 0x40; // an id beyond the table
    forged.hidden[7] ^= 0x40;
    EXPECT_EQ(FSRefMakePath(&forged, buffer.data(), 1024), errFSBadFSRef);
    // A single set byte far behind the id is enough for a refusal, so a reference is checked
    // beyond the bytes that find its entry.
    FSRef stray = ref;
    stray.hidden[79] = 1;
    EXPECT_EQ(FSRefMakePath(&stray, buffer.data(), 1024), errFSBadFSRef);

    // The reference itself is still well formed after the removal, so the error changes from
    // errFSBadFSRef to fnfErr: the item is looked up on disk at each of these calls.
    std::filesystem::remove(file);
    EXPECT_EQ(FSRefMakePath(&ref, buffer.data(), 1024), fnfErr);
}

TEST(Aliases, ResolveToTheTargetWhileItExists) {
    ScratchFolder folder;
    std::string file = folder.Write("target.qp", "x");
    FSRef ref = RefOf(file);
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAliasMinimal(&ref, &alias), noErr);
    FSRef resolved{};
    // Preset to true, so the false below shows that the call reports an unmoved target. The later
    // calls pass null, as the flag is optional.
    Boolean changed = true;
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &resolved, &changed), noErr);
    EXPECT_TRUE(SameRef(ref, resolved));
    EXPECT_FALSE(changed);

    std::filesystem::remove(file);
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &resolved, nullptr), fnfErr);
    DisposeHandle(alias);
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &resolved, nullptr), nilHandleErr);
}

TEST(Aliases, MalformedRecordsAreRefused) {
    ScratchFolder folder;
    FSRef ref = RefOf(folder.Write("t", "x"));
    std::vector<unsigned char> good;
    ASSERT_EQ(toolbox::files::MakeAliasBytes(ref, good), noErr);
    FSRef out{};
    // The unchanged record has to resolve first; otherwise the refusals below could have a cause
    // other than the change made in each row.
    ASSERT_EQ(toolbox::files::ResolveAliasBytes(good, out), noErr);

    // Works on a fresh copy of the good record each time, so every row differs from it by just one
    // change.
    auto with = [&](auto change) {
        std::vector<unsigned char> bytes = good;
        change(bytes);
        return bytes;
    };
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        std::vector<unsigned char>(good.begin(), good.begin() + 9), // cut inside the header
        std::vector<unsigned char>(good.begin(), good.end() - 1),   // cut inside the path
        with([](auto& bytes) { bytes.push_back('x'); }),            // trailing byte
        with([](auto& bytes) { bytes[7] = 9; }),                    // unknown version
        with([](auto& bytes) { bytes[9] += 1; }),                   // path length too long
        with([](auto& bytes) { bytes[10] = 'r'; }),                 // relative path
        with([](auto& bytes) { bytes[11] = 0; }),                   // NUL inside the path
        {0, 0, 0, 0, 0, 10, 0, 1, 0, 0},                            // empty path
    };
    // The records are raw bytes and unreadable in a failure message, so the index tells which row
    // failed.
    for (std::size_t index = 0; index < bad.size(); ++index)
        EXPECT_EQ(toolbox::files::ResolveAliasBytes(bad[index], out), paramErr) << "case " << index;
}

} // namespace
