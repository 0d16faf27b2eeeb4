// oFileSystem through real sends: the path texts, what a path names on trees the tests
// make, new folders and the preferences folder.

#include <stdlib.h>

#include <optional>

#include "../urls/sends.h"

namespace {

using qel::Value;
using urltest::Answer;
using urltest::Argument;
using Scratch = harness::ScratchFolder;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with its own
// scratch member and has to make the files it asks about.
class FileSystem : public urltest::SendTest {
  protected:
    // Sends message to the file system object and hands back what came of it: raised is 0 on
    // success, and the tests read text or value according to the message's kind of answer.
    Answer files(uint16_t message, const std::vector<Argument>& arguments) {
        return sendTo(Q_OFILESYSTEM, message, arguments);
    }
    Scratch scratch;
};

TEST_F(FileSystem, PathTexts) {
    struct Case {
        uint16_t message;
        std::vector<Argument> arguments;
        std::string expected;
        int32_t raised = 0;
    };
    // An extension starts after the last dot, but only a dot behind the last slash counts:
    // "/x/a.tar.gz" splits into "a.tar" and "gz", while "/x/a.b/c" has none. Without a slash all
    // three parts are empty. MAKEPATH adds a slash or dot only where the pieces lack one, so
    // "/a/b/", "c" and ".txt" still give "/a/b/c.txt". Its 600 and 500 characters are each below
    // the 1024 that GETNAME refuses, but their sum, 1100, raises.
    const std::vector<Case> cases = {
        {Q_GETEXTENSION, {std::string("a.txt")}, ""},
        {Q_GETEXTENSION, {std::string("/x/a.b/c")}, ""},
        {Q_GETEXTENSION, {std::string("/x/a.tar.gz")}, "gz"},
        {Q_GETEXTENSION, {std::string("/x/.profile")}, "profile"},
        {Q_GETNAME, {std::string("/x/.profile")}, ""},
        {Q_GETNAME, {std::string("/x/a.tar.gz")}, "a.tar"},
        {Q_GETNAME, {std::string("/x/folder/")}, ""},
        {Q_GETNAME, {std::string("a.txt")}, ""},
        {Q_GETDIRECTORY, {std::string("/x/y")}, "/x/"},
        {Q_GETDIRECTORY, {std::string("y")}, ""},
        {Q_GETDIRECTORY, {std::string("/")}, "/"},
        {Q_GETSEPARATOR, {}, "/"},
        {Q_MAKEPATH, {std::string("/a/b"), std::string("c"), std::string("txt")}, "/a/b/c.txt"},
        {Q_MAKEPATH, {std::string("/a/b/"), std::string("c"), std::string(".txt")}, "/a/b/c.txt"},
        {Q_MAKEPATH, {gqVoid, std::string("c"), std::string("txt")}, "c.txt"},
        {Q_MAKEPATH, {gqVoid, gqVoid, gqVoid}, ""},
        {Q_MAKEPATH, {std::string(""), std::string("c"), std::string("")}, "c"},
        {Q_MAKEPATH, {std::string("/a"), gqVoid, std::string("txt")}, "/a/.txt"},
        {Q_MAKEPATH, {std::string(600, 'f'), std::string(500, 'n'), gqVoid}, "", qel::kRuntimeFailure},
        {Q_MAKEPATH, {std::string("/a"), qel::makeInteger(1), gqVoid}, "", qel::kRuntimeFailure},
        {Q_MAKEPATH, {std::string("/a"), std::string("b")}, "", qel::kRuntimeFailure},
        {Q_GETNAME, {std::string(1024, 'x')}, "", qel::kRuntimeFailure},
        {Q_GETDIRECTORY, {gqTrue}, "", qel::kRuntimeFailure},
    };
    for (const Case& test : cases) {
        Answer answer = files(test.message, test.arguments);
        EXPECT_EQ(answer.raised, test.raised) << test.expected;
        // A row that raises carries "" merely as a filler, so its text is not compared.
        if (test.raised == 0) {
            EXPECT_EQ(answer.text, test.expected);
        }
    }
}

TEST_F(FileSystem, TitleIsTheLastNameOfPath) {
    // The list's type is deduced from the first element alone, which is why only that one spells
    // out std::pair.
    for (auto [path, title] : {std::pair{"/x/My Show.qp", "My Show.qp"}, {"/x/", ""}, {"noslash", ""}}) {
        // GETTITLE takes no argument and reads the path set here. ASSERT ends the test if setting
        // fails, since the title would then belong to an earlier path.
        ASSERT_EQ(sendTo(Q_OURLTESTHELPER, Q_SETFILESYSTEMPATH, {std::string(path)}).raised, 0);
        EXPECT_EQ(files(Q_GETTITLE, {}).text, title);
    }
}

// ISFILE, ISFOLDER and CHECKCAPITALIZATION never raise for a path that names nothing;
// CHECKCAPITALIZATION is true only for the item's own spelling of its path.
TEST_F(FileSystem, WhatAPathNames) {
    std::string file = scratch.write("media/Clip.mov", "x");
    std::string folder = scratch.pathOf("media");
    fs::create_symlink(file, scratch.pathOf("link.mov"));
    // Void is a third answer beside true and false: the path names nothing, so there is no
    // spelling to compare.
    const Value none = gqVoid;
    struct Case {
        std::string path;
        bool isFile, isFolder;
        Value sameSpelling;
    };
    // The link counts as a file because it is followed, yet its spelling is false: the item's own
    // path ends in media/Clip.mov. The clip.mov row needs a file system that tells case apart;
    // elsewhere it would find Clip.mov.
    const Case cases[] = {
        {file, true, false, gqTrue},
        {folder, false, true, gqTrue},
        {folder + "/", false, true, gqFalse},
        {scratch.root() + "/./media/Clip.mov", true, false, gqFalse},
        {scratch.pathOf("link.mov"), true, false, gqFalse},
        {scratch.pathOf("media/clip.mov"), false, false, none},
        {scratch.pathOf("missing"), false, false, none},
        {file + "/inside", false, false, none},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(files(Q_ISFILE, {test.path}).value, qel::makeBoolean(test.isFile)) << test.path;
        EXPECT_EQ(files(Q_ISFOLDER, {test.path}).value, qel::makeBoolean(test.isFolder)) << test.path;
        EXPECT_EQ(files(Q_CHECKCAPITALIZATION, {test.path}).value, test.sameSpelling) << test.path;
    }
}

// The folder is GETDIRECTORY + GETNAME, so its last extension goes (kept as the hosts
// have it): New.folder makes New. A folder of that name is no error; a file (or a link)
// of that name, or a folder part that is not a folder, raises -120.
TEST_F(FileSystem, CreateFolder) {
    scratch.write("data", "a file");
    scratch.write("plain.txt", "x");
    fs::create_directory(scratch.pathOf("real"));
    fs::create_symlink(scratch.pathOf("real"), scratch.pathOf("linked"));
    struct Case {
        std::string path;
        int32_t raised;
        std::string made; // the folder that exists afterwards ("" for none)
    };
    // The order matters for the first two rows: New.folder makes New, then New.other comes down to
    // the same name and meets the existing folder. Only the last level is created, so a missing
    // parent gives -43.
    const Case cases[] = {
        {scratch.pathOf("New.folder"), 0, "New"},
        {scratch.pathOf("New.other"), 0, "New"},
        {scratch.pathOf("real.x"), 0, "real"},
        {scratch.pathOf("Caf\xC3\xA9.d"), 0, "Caf\xC3\xA9"},
        {scratch.pathOf("data.bin"), -120, ""},
        {scratch.pathOf("linked.d"), -120, ""},
        {scratch.pathOf("plain.txt/sub.d"), -120, ""},
        {scratch.pathOf("missing/sub.d"), -43, ""},
        {scratch.pathOf("noextension"), 0, "noextension"},
        {scratch.pathOf(".hidden"), -37, ""},
        {scratch.pathOf(std::string(256, 'n') + ".d"), qel::kRuntimeFailure, ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(files(Q_CREATEFOLDER, {test.path}).raised, test.raised) << test.path;
        if (!test.made.empty()) {
            EXPECT_TRUE(fs::is_directory(scratch.pathOf(test.made))) << test.made;
        }
    }
    EXPECT_FALSE(fs::exists(scratch.pathOf(".hidden"))) << "its name without the extension is empty";
    // The refused data.bin came down to this file's name and must leave its contents alone.
    EXPECT_EQ(Scratch::contents(scratch.pathOf("data")), "a file");
}

TEST_F(FileSystem, PreferencesFolderIsCreatedWithoutAFinalSlash) {
    // An optional keeps a variable that was unset apart from one set to an empty text.
    std::optional<std::string> saved;
    if (const char* old = getenv("XDG_CONFIG_HOME")) saved = old;
    // Neither config nor deep exists yet, so both levels must be made, unlike with CREATEFOLDER.
    setenv("XDG_CONFIG_HOME", scratch.pathOf("config/deep/").c_str(), 1);
    Answer answer = files(Q_FINDPREFERENCESFOLDER, {});
    EXPECT_EQ(answer.raised, 0);
    EXPECT_EQ(answer.text, scratch.pathOf("config/deep"));
    EXPECT_TRUE(fs::is_directory(scratch.pathOf("config/deep")));
    scratch.write("blocked", "file");
    // The second answer depends on the variable being read again at each send.
    setenv("XDG_CONFIG_HOME", scratch.pathOf("blocked").c_str(), 1);
    EXPECT_EQ(files(Q_FINDPREFERENCESFOLDER, {}).raised, -120);
    // The environment outlives the fixture. The checks above are EXPECTs, which do not return
    // early, so a failed one still reaches this restoring step.
    saved ? setenv("XDG_CONFIG_HOME", saved->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

} // namespace
