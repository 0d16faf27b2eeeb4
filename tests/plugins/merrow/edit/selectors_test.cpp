// The plug-in's 48 natives sit at the selectors their classes' order gives them: each
// message reaches its own native, the dispatcher's selector n reaches the same one, and the
// natives not built yet raise kRuntimeFailure.
#include <dlfcn.h>

#include <string>

#include "merrow_test.h"

namespace {

using namespace merrow_test;

// A selector, its native, and the class and message that reach it.
struct Native {
    uint16_t selector;
    const char* native;
    uint16_t classId;
    uint16_t message;
    int arguments;
    bool pending; // raises until it is built
};

const Native kNatives[] = {
    {1, "CustomAlertAUX", M::Q_CMW_ALERT, M::Q_CUSTOMALERTAUX, 11, false},
    {2, "Clock_UpdateSystemTime", M::Q_CMW_CLOCK, M::Q_UPDATESYSTEMTIME, 0, false},
    {3, "Collection_ReplaceSpecialChars", M::Q_CMW_COLLECTION, M::Q_REPLACESPECIALCHARS, 1, false},
    {4, "GetPixelColorAUX", M::Q_CMW_COLOR, M::Q_GETPIXELCOLORAUX, 2, false},
    {5, "PickColorAUX", M::Q_CMW_COLOR, M::Q_PICKCOLORAUX, 4, false},
    {6, "Crypto_DoCTest", M::Q_CMW_CRYPTO, M::Q_DOCTEST, 0, false},
    {7, "Crypto_DecryptAUX", M::Q_CMW_CRYPTO, M::Q_DECRYPTAUX, 2, false},
    {8, "Crypto_EncryptAUX", M::Q_CMW_CRYPTO, M::Q_ENCRYPTAUX, 2, false},
    {9, "Crypto_InitializeKey", M::Q_CMW_CRYPTO, M::Q_INITIALIZEKEYAUX, 1, false},
    {10, "Drop_InitializeAUX", M::Q_CMW_DROP, M::Q_INITIALIZEAUX, 0, true},
    {11, "Drop_TerminateAUX", M::Q_CMW_DROP, M::Q_TERMINATEAUX, 0, true},
    {12, "File_CloseAUX", M::Q_CMW_FILE, M::Q_CLOSEAUX, 0, false},
    {13, "File_OpenAUX", M::Q_CMW_FILE, M::Q_OPENAUX, 2, false},
    {14, "File_GetFPPAUX", M::Q_CMW_FILE, M::Q_GETFPPAUX, 0, false},
    {15, "File_SetFPPAUX", M::Q_CMW_FILE, M::Q_SETFPPAUX, 1, false},
    {16, "File_SetFPPToEndAUX", M::Q_CMW_FILE, M::Q_SETFPPTOENDAUX, 0, false},
    {17, "File_ReadDataAUX", M::Q_CMW_FILE, M::Q_READDATAAUX, 1, false},
    {18, "File_ReadDataUntilAUX", M::Q_CMW_FILE, M::Q_READDATAUNTILAUX, 1, false},
    {19, "File_WriteDataAUX", M::Q_CMW_FILE, M::Q_WRITEDATAAUX, 1, false},
    {20, "File_FindAUX", M::Q_CMW_FILE, M::Q_FINDAUX, 0, false},
    {21, "File_PrepareSearchAUX", M::Q_CMW_FILE, M::Q_PREPARESEARCHAUX, 2, false},
    {22, "ChooseFileAUX", M::Q_CMW_FILEDIALOGS, M::Q_CHOOSEFILEAUX, 9, true},
    {23, "ChooseFolderAUX", M::Q_CMW_FILEDIALOGS, M::Q_CHOOSEFOLDERAUX, 6, true},
    {24, "ChooseVolumeAUX", M::Q_CMW_FILEDIALOGS, M::Q_CHOOSEVOLUMEAUX, 4, true},
    {25, "NewFolderAUX", M::Q_CMW_FILEDIALOGS, M::Q_NEWFOLDERAUX, 5, true},
    {26, "PutFileAUX", M::Q_CMW_FILEDIALOGS, M::Q_PUTFILEAUX, 7, true},
    {27, "FileManager_CopyFileAUX", M::Q_CMW_FILEMANAGER, M::Q_COPYFILEAUX, 0, true},
    {28, "FileManager_GetDefaultVolumeAUX", M::Q_CMW_FILEMANAGER, M::Q_GETDEFAULTVOLUMEAUX, 0, true},
    {29, "FileManager_ListDirectoryAUX", M::Q_CMW_FILEMANAGER, M::Q_LISTDIRECTORYAUX, 1, true},
    {30, "FileManager_RemoveFileAUX", M::Q_CMW_FILEMANAGER, M::Q_REMOVEFILEAUX, 1, true},
    {31, "FileManager_RenameAUX", M::Q_CMW_FILEMANAGER, M::Q_RENAMEAUX, 2, true},
    {32, "FileManager_TrashFileAUX", M::Q_CMW_FILEMANAGER, M::Q_TRASHFILEAUX, 0, true},
    {33, "Main_IsDebugAUX", M::Q_CMW_MAIN, M::Q_ISDEBUG, 0, false},
    {34, "Main_IsMacOS9", M::Q_CMW_MAIN, M::Q_ISMACOS9, 0, false},
    {35, "Main_IsMacOSX", M::Q_CMW_MAIN, M::Q_ISMACOSX, 0, false},
    {36, "Math_BaseToDecimalAUX", M::Q_CMW_MATH, M::Q_BASETODECIMALAUX, 2, false},
    {37, "Math_DecimalToBaseAUX", M::Q_CMW_MATH, M::Q_DECIMALTOBASEAUX, 2, false},
    {38, "Math_GetRandomIntegerAUX", M::Q_CMW_MATH, M::Q_GETRANDOMINTEGERAUX, 2, false},
    {39, "Math_IntersectAUX", M::Q_CMW_MATH, M::Q_INTERSECT, 8, false},
    {40, "Math_SQRTAUX", M::Q_CMW_MATH, M::Q_SQRT, 1, false},
    {41, "String_GetHashValueAUX", M::Q_CMW_STRING, M::Q_GETHASHVALUEAUX, 2, false},
    {42, "String_LowerCase", M::Q_CMW_STRING, M::Q_LOWERCASEAUX, 1, false},
    {43, "String_MacToWin", M::Q_CMW_STRING, M::Q_MACTOWIN, 1, false},
    {44, "String_TokenizeAUX", M::Q_CMW_STRING, M::Q_TOKENIZEAUX, 2, false},
    {45, "String_UpperCase", M::Q_CMW_STRING, M::Q_UPPERCASEAUX, 1, false},
    {46, "String_UTFToWin", M::Q_CMW_STRING, M::Q_UTFTOWIN, 1, false},
    {47, "String_WinToMac", M::Q_CMW_STRING, M::Q_WINTOMAC, 1, false},
    {48, "String_WinToUTF", M::Q_CMW_STRING, M::Q_WINTOUTF, 1, false},
};

using Dispatcher = void (*)(uint16_t, qel::Machine*);

class MerrowSelectors : public MerrowTest {
  protected:
    // The bundle's library, already loaded by the kernel: only its two exports are looked up.
    void* library() {
        static void* handle = dlopen(OSTREL_EDITOR_MODULES "/EditMerrow.bundle/Contents/Linux/EditMerrow.so",
                                     RTLD_NOW | RTLD_NOLOAD);
        return handle;
    }
};

// Every message, sent with NONE arguments to a new instance of its class, enters exactly its
// own native first; the pending ones raise kRuntimeFailure.
TEST_F(MerrowSelectors, EachMessageReachesItsNative) {
    for (const Native& entry : kNatives) {
        SCOPED_TRACE(entry.native);
        roots[0] = make(entry.classId);
        enteredNatives().clear();
        Outcome outcome =
            send(roots[0], entry.message, std::vector<Arg>(std::size_t(entry.arguments), none()));
        ASSERT_FALSE(enteredNatives().empty());
        EXPECT_EQ(enteredNatives().front(), entry.native);
        if (entry.pending) {
            EXPECT_EQ(outcome.code, qel::kRuntimeFailure);
        }
    }
}

// The dispatcher's selector n enters the native the table gives n; 0 is the stub's own and
// 49 lies beyond the table.
TEST_F(MerrowSelectors, TheDispatcherOrdersTheNatives) {
    ASSERT_NE(library(), nullptr) << dlerror();
    auto dispatcher = reinterpret_cast<Dispatcher>(dlsym(library(), "EditMerrowMain"));
    auto count = static_cast<const uint32_t*>(dlsym(library(), "EditMerrowNativeCount"));
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*count, 48u);
    for (const Native& entry : kNatives) {
        enteredNatives().clear();
        // self NONE and no arguments: most natives raise once entered, which is all we need.
        runIn("EditMerrow", [&] { dispatcher(entry.selector, machine); });
        ASSERT_EQ(enteredNatives().size(), 1u) << entry.selector;
        EXPECT_EQ(enteredNatives().front(), entry.native) << entry.selector;
    }
    enteredNatives().clear();
    EXPECT_EQ(runIn("EditMerrow", [&] { dispatcher(49, machine); }), qel::kRuntimeFailure);
    EXPECT_TRUE(enteredNatives().empty());
}

} // namespace
