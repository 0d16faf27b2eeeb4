// The text opener and the importers' SNIFF: which files and bytes look like RTF or HTML,
// what VOTE answers for files the test writes, and that it closes them on every path.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "scribl_fixture.h"

namespace scribl_test {
namespace {

using qel::makeInteger;

// The number of file descriptors this process has open.
int openFiles() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr)
            ++count;
        closedir(folder);
    }
    return count;
}

class Opener : public ScriblTest {
  protected:
    void SetUp() override {
        ScriblTest::SetUp();
        folder = ::testing::TempDir() + "scribl_opener_" + std::to_string(getpid()) + "/";
        mkdir(folder.c_str(), 0700);
    }
    void TearDown() override {
        for (const std::string& file : written)
            std::remove(file.c_str());
        rmdir(folder.c_str());
        ScriblTest::TearDown();
    }
    // Writes bytes to a file of the test's folder; answers its path.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << bytes;
        written.push_back(path);
        return path;
    }
    // VOTE of a path; answers the code raised.
    int32_t vote(const std::string& path, Value* answer) {
        run([&] { roots[1] = string(path); });
        return send(S::Q_VOTE, fetch(S::Q_OTEXTOPENER), {roots[1]}, answer);
    }
    std::string folder;
    std::vector<std::string> written;
};

TEST_F(Opener, VoteClaimsRtfAndHtmlFiles) {
    struct Case {
        const char* what;
        const char* name; // null: a file that does not exist
        std::string bytes;
        int32_t vote;
    } cases[] = {
        {"RTF", "a.rtf", "{\\rtf1\\ansi hello}", 2},
        {"HTML in small letters", "a.html", "<html><body>hi</body></html>", 2},
        {"HTML in capitals", "b.html", "<HTML><BODY>hi</BODY></HTML>", 0},
        {"plain text", "a.txt", "hello world", 0},
        {"empty", "empty", "", 0},
        {"four bytes of RTF", "four", "{\\rt", 0},
        {"exactly the HTML tag", "five", "<html", 2},
        {"missing", nullptr, "", 0},
    };
    int before = openFiles();
    for (const Case& entry : cases) {
        std::string path = entry.name != nullptr ? write(entry.name, entry.bytes) : folder + "missing";
        Value answer{};
        EXPECT_EQ(vote(path, &answer), 0) << entry.what;
        EXPECT_EQ(answer, makeInteger(entry.vote)) << entry.what;
    }
    Value answer{};
    EXPECT_EQ(vote(folder, &answer), 0) << "a folder";
    EXPECT_EQ(answer, makeInteger(0));
    EXPECT_EQ(openFiles(), before);
}

TEST_F(Opener, VoteRefusesBadPaths) {
    Value answer{};
    EXPECT_EQ(vote(folder + std::string(1024 - folder.size(), 'p'), &answer), qel::kRuntimeFailure);
    EXPECT_EQ(vote(folder + std::string(1023 - folder.size(), 'p'), &answer), 0) << "1023 bytes fit";
    EXPECT_EQ(send(S::Q_VOTE, fetch(S::Q_OTEXTOPENER), {makeInteger(5)}), qel::kRuntimeFailure);
}

// A SNIFF that answers no BOOLEAN makes VOTE raise; the file is closed all the same.
TEST_F(Opener, VoteClosesItsFileWhenSniffAnswersWrongly) {
    std::string path = write("odd.rtf", "{\\rtf1 odd}");
    Value odd{};
    ASSERT_EQ(run([&] { odd = qel::fqFetch(machine, Q_OODDSNIFFER); }), 0);
    qel::ModuleRecord* module = fqGetModule("EditScribl");
    ASSERT_NE(module, nullptr);
    int before = openFiles();
    for (uint16_t parser : {S::Q_ORTFPARSER, S::Q_OHTMLPARSER}) {
        Value kept = module->references[parser];
        module->references[parser] = odd; // a named object: it never moves
        Value answer{};
        EXPECT_EQ(vote(parser == S::Q_ORTFPARSER ? path : write("odd.txt", "plain"), &answer),
                  qel::kRuntimeFailure);
        module->references[parser] = kept;
    }
    EXPECT_EQ(openFiles(), before);
}

class Sniff : public ScriblTest {};

// SNIFF compares the signature with the first bytes; fewer bytes than it answer false and
// are not read past; a count beyond the POINTER's bytes raises.
TEST_F(Sniff, SignaturesOfHtmlAndRtf) {
    struct Case {
        const char* what;
        uint16_t parser;
        std::string bytes;
        int32_t count;
        int32_t code;
        bool claims;
    } cases[] = {
        {"html", S::Q_OHTMLPARSER, "<html>", 6, 0, true},
        {"html, five bytes", S::Q_OHTMLPARSER, "<html", 5, 0, true},
        {"HTML", S::Q_OHTMLPARSER, "<HTML>", 6, 0, false},
        {"html, four bytes", S::Q_OHTMLPARSER, "<htm", 4, 0, false},
        {"html, counted short", S::Q_OHTMLPARSER, "<html>", 4, 0, false},
        {"html, counted long", S::Q_OHTMLPARSER, "<html", 6, qel::kRuntimeFailure, false},
        {"rtf", S::Q_ORTFPARSER, "{\\rtf1", 6, 0, true},
        {"rtf, four bytes", S::Q_ORTFPARSER, "{\\rt", 4, 0, true},
        {"RTF", S::Q_ORTFPARSER, "{\\RTF", 5, 0, false},
        {"rtf, three bytes", S::Q_ORTFPARSER, "{\\r", 3, 0, false},
        {"rtf, negative count", S::Q_ORTFPARSER, "{\\rtf", -1, qel::kRuntimeFailure, false},
    };
    for (const Case& entry : cases) {
        LentBytes& lent = lend(entry.bytes);
        Value answer{};
        EXPECT_EQ(send(S::Q_SNIFF, fetch(entry.parser), {lent.pointer(), makeInteger(entry.count)}, &answer),
                  entry.code)
            << entry.what;
        if (entry.code == 0) {
            EXPECT_EQ(answer, qel::makeBoolean(entry.claims)) << entry.what;
        }
    }
    for (uint16_t parser : {S::Q_OHTMLPARSER, S::Q_ORTFPARSER}) {
        EXPECT_EQ(send(S::Q_SNIFF, fetch(parser), {makeInteger(1), makeInteger(5)}), qel::kRuntimeFailure);
        EXPECT_EQ(send(S::Q_SNIFF, fetch(parser), {lend("<html").pointer()}), qel::kRuntimeFailure)
            << "no count";
    }
}

} // namespace
} // namespace scribl_test
