// The process list, process information and the front process.
#include <toolbox/processes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Walks the list from the start as a native looking for the Finder does.
std::vector<ProcessInfoRec> WalkProcesses() {
    std::vector<ProcessInfoRec> found;
    // kNoProcess as the starting value asks for the first process; every successful call then
    // moves the number on in place.
    ProcessSerialNumber process{0, kNoProcess};
    while (GetNextProcess(&process) == noErr) {
        ProcessInfoRec info;
        // The caller states the record's length before the call; a length of 0 is refused with
        // paramErr, as the test below checks.
        info.processInfoLength = kProcessInfoClassicLength;
        EXPECT_EQ(GetProcessInformation(&process, &info), noErr);
        found.push_back(info);
    }
    // Running off the end also resets the number to kNoProcess, so the same variable could start a
    // new walk.
    EXPECT_EQ(process.lowLongOfPSN, kNoProcess);
    return found;
}

TEST(ProcessList, FinderThenThisProcess) {
    std::vector<ProcessInfoRec> processes = WalkProcesses();
    // ASSERT rather than EXPECT, because the lines below index both entries.
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].processType, MakeFourCharCode("FNDR"));
    EXPECT_EQ(processes[0].processSignature, MakeFourCharCode("MACS"));
    EXPECT_EQ(processes[1].processType, MakeFourCharCode("APPL"));
    ProcessSerialNumber current;
    ASSERT_EQ(GetCurrentProcess(&current), noErr);
    Boolean same = false;
    EXPECT_EQ(SameProcess(&processes[1].processNumber, &current, &same), noErr);
    EXPECT_TRUE(same);
    EXPECT_EQ(SameProcess(&processes[0].processNumber, &current, &same), noErr);
    EXPECT_FALSE(same);
    ProcessSerialNumber stand{0, kCurrentProcess};
    EXPECT_EQ(SameProcess(&stand, &current, &same), noErr);
    EXPECT_TRUE(same);

    ProcessSerialNumber unknown{7, 7};
    EXPECT_EQ(GetNextProcess(&unknown), procNotFound);
    ProcessInfoRec info;
    info.processInfoLength = kProcessInfoClassicLength;
    // The system process has a reserved number but no entry in the list, so asking about it fails
    // like an unknown one.
    ProcessSerialNumber system{0, kSystemProcess};
    EXPECT_EQ(GetProcessInformation(&system, &info), procNotFound);
    info.processInfoLength = 0;
    EXPECT_EQ(GetProcessInformation(&current, &info), paramErr);
}

TEST(ProcessList, NameAndProgramFileOfThisProcess) {
    ProcessSerialNumber current{0, kCurrentProcess};
    // Room for a Pascal string: one length byte and up to 31 characters.
    unsigned char name[32] = {};
    FSRef program{};
    ProcessInfoRec info;
    // The full size, unlike the classic length used in the walk, goes with asking for the program
    // file through processAppRef.
    info.processInfoLength = sizeof info;
    info.processName = name;
    info.processAppRef = &program;
    ASSERT_EQ(GetProcessInformation(&current, &info), noErr);
    // A 40-character program name would be expected as its first 31 characters.
    std::string expected = std::string(program_invocation_short_name).substr(0, 31);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), expected);
    std::string path;
    ASSERT_EQ(toolbox::files::PathFromRef(program, path), noErr);
    // The canonical path resolves the /proc link to the real program file.
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());

    ProcessSerialNumber finder = toolbox::processes::FinderProcess();
    // The record is reused with its pointers still set, so the Finder's name replaces this
    // program's in the same buffer.
    ASSERT_EQ(GetProcessInformation(&finder, &info), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Finder");
    EXPECT_EQ(info.processLauncher.lowLongOfPSN, kNoProcess);
}

TEST(FrontProcess, FollowsSetFrontProcess) {
    ProcessSerialNumber front, current, finder = toolbox::processes::FinderProcess();
    GetCurrentProcess(&current);
    Boolean same = false;
    ASSERT_EQ(GetFrontProcess(&front), noErr);
    SameProcess(&front, &current, &same);
    EXPECT_TRUE(same);

    ASSERT_EQ(SetFrontProcess(&finder), noErr);
    GetFrontProcess(&front);
    SameProcess(&front, &finder, &same);
    EXPECT_TRUE(same);

    // A refused number must leave the Finder in front, which the comparison after it checks.
    ProcessSerialNumber unknown{0, 99};
    EXPECT_EQ(SetFrontProcess(&unknown), procNotFound);
    GetFrontProcess(&front);
    SameProcess(&front, &finder, &same);
    EXPECT_TRUE(same);

    ProcessSerialNumber stand{0, kCurrentProcess};
    ASSERT_EQ(SetFrontProcess(&stand), noErr);
    GetFrontProcess(&front);
    SameProcess(&front, &current, &same);
    EXPECT_TRUE(same);
}

} // namespace
