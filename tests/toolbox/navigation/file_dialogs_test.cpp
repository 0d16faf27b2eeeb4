// The file dialogs on a folder the test makes: the filter sees every entry, the scripted
// file comes back as a file reference, a cancel as -128; the save dialog answers a name
// in a folder and whether it replaces a file.
#include "../appleevents/appleevent_support.h"
#include "../resources/resource_fixture.h"

#include <toolbox/input_script.h>
#include <toolbox/navigation.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using toolbox::events::DialogAnswer;
using toolbox::events::InputScript;

// What the filter and the event callback saw.
struct Seen {
    std::vector<std::string> entries; // name, "/" after folders, "(hidden)" after invisible ones
    std::vector<NavEventCallbackMessage> messages;
};

Boolean RefuseText(AEDesc* item, void* info, void* userData, NavFilterModes) {
    auto& seen = *static_cast<Seen*>(userData);
    const auto& details = *static_cast<NavFileOrFolderInfo*>(info);
    FSRef ref;
    EXPECT_EQ(item->descriptorType, typeFSRef);
    EXPECT_EQ(AEGetDescData(item, &ref, sizeof ref), noErr);
    std::string name = std::filesystem::path(aetest::PathOfRef(ref)).filename().string();
    seen.entries.push_back(name + (details.isFolder ? "/" : "") + (details.visible ? "" : "(hidden)"));
    return !name.ends_with(".txt");
}

void NoteMessage(NavEventCallbackMessage message, NavCBRecPtr, void* userData) {
    static_cast<Seen*>(userData)->messages.push_back(message);
}

// A folder with projects, a text file, a subfolder and a hidden file.
class FileDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.Write("a.xp", "x");
        folder.Write("b.qp", "x");
        folder.Write("c.txt", "x");
        folder.Write("sub/inner.xp", "x");
        folder.Write(".hidden", "x");
        root = std::filesystem::canonical(folder.PathOf("")).string();
        FSRef ref;
        ASSERT_EQ(toolbox::files::MakeRefFromPath(root, ref), noErr);
        ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, location.get()), noErr);
    }

    // NavGetFile on the folder with the filter and callback.
    OSErr Open(NavReplyRecord& reply, Seen& seen) {
        NavDialogOptions options;
        NavGetDefaultDialogOptions(&options);
        return NavGetFile(location.get(), &reply, &options, NoteMessage, nullptr, RefuseText, nullptr, &seen);
    }

    resource_test::ScratchFolder folder;
    std::string root;
    aetest::Owned location;
};

// The path of the reply's first selected item.
std::string SelectedPath(const NavReplyRecord& reply) {
    FSRef ref;
    EXPECT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr),
              noErr);
    return aetest::PathOfRef(ref);
}

} // namespace

TEST_F(FileDialogs, OpenFiltersEveryEntryAndAnswersTheScriptedFile) {
    InputScript script;
    script.AnswerDialog(DialogAnswer{DialogAnswer::Kind::File, 0, "b.qp"})
        .AnswerDialog(DialogAnswer{DialogAnswer::Kind::Cancel, 0, ""});
    NavReplyRecord reply;
    Seen seen;
    ASSERT_EQ(Open(reply, seen), noErr);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{".hidden(hidden)", "a.xp", "b.qp", "c.txt", "sub/"}));
    EXPECT_EQ(seen.messages, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBTerminate}));
    EXPECT_TRUE(reply.validRecord);
    long count = 0;
    AECountItems(&reply.selection, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(SelectedPath(reply), root + "/b.qp");
    EXPECT_EQ(NavDisposeReply(&reply), noErr);

    Seen again;
    EXPECT_EQ(Open(reply, again), userCanceledErr);
    EXPECT_FALSE(reply.validRecord);
    EXPECT_EQ(again.messages, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBTerminate}));
    NavDisposeReply(&reply);
}

// Without a script nobody can answer: the dialog is cancelled.
TEST_F(FileDialogs, NobodyToAnswerIsACancel) {
    NavReplyRecord reply;
    Seen seen;
    EXPECT_EQ(Open(reply, seen), userCanceledErr);
    EXPECT_FALSE(reply.validRecord);
}

// The options a player changes start from these defaults.
TEST_F(FileDialogs, DefaultOptions) {
    NavDialogOptions options;
    ASSERT_EQ(NavGetDefaultDialogOptions(&options), noErr);
    EXPECT_EQ(options.dialogOptionFlags & (kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles),
              kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
    EXPECT_EQ(options.dialogOptionFlags & (kNavNoTypePopup | kNavDontAutoTranslate), 0u);
}

TEST_F(FileDialogs, SaveAnswersANameInAFolder) {
    struct Case {
        const char* answer;
        const char* name;
        bool replacing;
    };
    for (const Case& entry : {Case{"new show.qp", "new show.qp", false}, Case{"a.xp", "a.xp", true},
                              Case{"sub/inner.xp", "inner.xp", true}}) {
        SCOPED_TRACE(entry.answer);
        InputScript script;
        script.AnswerDialog(DialogAnswer{DialogAnswer::Kind::File, 0, entry.answer});
        NavReplyRecord reply;
        ASSERT_EQ(NavPutFile(location.get(), &reply, nullptr, nullptr, 0, 0, nullptr), noErr);
        EXPECT_TRUE(reply.validRecord);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.saveFileName.data() + 1), reply.saveFileName[0]),
                  entry.name);
        EXPECT_EQ(reply.replacing, entry.replacing);
        std::string expectedFolder = std::filesystem::path(root + "/" + entry.answer).parent_path().string();
        EXPECT_EQ(SelectedPath(reply), expectedFolder);
        NavDisposeReply(&reply);
    }
}

using FileDialogsDeathTest = FileDialogs;

// A scripted answer the dialog does not offer stops the program, naming why.
TEST_F(FileDialogsDeathTest, AnswersTheDialogCannotTake) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* answer;
        const char* message;
    };
    for (const Case& entry :
         {Case{"c.txt", "the filter refused"}, Case{"sub", "is a folder"}, Case{"missing.xp", "is not in"}}) {
        SCOPED_TRACE(entry.answer);
        EXPECT_DEATH(
            {
                InputScript script;
                script.AnswerDialog(DialogAnswer{DialogAnswer::Kind::File, 0, entry.answer});
                NavReplyRecord reply;
                Seen seen;
                Open(reply, seen);
            },
            entry.message);
    }
}
