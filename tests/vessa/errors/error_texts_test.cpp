// Error texts: the host's two string lists and its range table through GetErrorString,
// ReportError and oErrorRange.GETTEXT, on resource files the tests write, and the texts
// both hosts ship.

#include "errors/error_texts.h"

#include <toolbox/alerts.h>
#include <toolbox/bundles.h>
#include <toolbox/files.h>
#include <toolbox/resources.h>

#include <cerrno>
#include <set>

#include "harness.h"
#include "scratch_folder.h"

namespace {

using harness::HarnessTest;
using harness::ScratchFolder;

// The text of string list 9000's item i in the fixture.
std::string hostItem(int i) {
    return "host text " + std::to_string(i);
}

// A resource file of string lists 9000 (items "host text 1" to "host text 18", item
// emptyItem left empty) and 10000 (items "other text 1" to "other text 9"), and a range
// table of rows (none when empty), opened as the current file while the fixture lives.
class ErrorResources {
  public:
    explicit ErrorResources(const std::string& rows, int emptyItem = 0) {
        std::string text = "resource 'STR#' 9000\n";
        for (int item = 1; item <= 18; ++item)
            text += "    string \"" + (item == emptyItem ? std::string() : hostItem(item)) + "\"\n";
        text += "end\nresource 'STR#' 10000\n";
        for (int item = 1; item <= 9; ++item)
            text += "    string \"other text " + std::to_string(item) + "\"\n";
        text += "end\n";
        if (!rows.empty()) text += "resource 'QERR' 10000\n" + rows + "end\n";
        file_ = OpenResFile(folder_.write("Errors.resources", text));
        EXPECT_NE(file_, kResFileNotOpened) << ResErrorMessage();
    }
    ~ErrorResources() { CloseResFile(file_); }

  private:
    ScratchFolder folder_;
    ResFileRefNum file_ = kResFileNotOpened;
};

class ErrorTexts : public HarnessTest {
  protected:
    // oErrorRange.GETTEXT(code, detail) and the code it raised.
    std::pair<std::string, int32_t> getText(qel::Value code, const std::string* detail) {
        std::string text;
        int32_t raised = run([&] {
            qel::Value argument = detail ? string(*detail) : gqVoid;
            qel::Value answer =
                qel::fqSend(machine, Q_GETTEXT, qel::fqFetch(machine, Q_OERRORRANGE), {code, argument});
            text = textOf(answer);
        });
        return {text, raised};
    }
    std::string getText(int32_t code, const std::string* detail = nullptr) {
        auto [text, raised] = getText(qel::makeInteger(code), detail);
        EXPECT_EQ(raised, 0) << code;
        return text;
    }
    static std::string errorString(int32_t code, int32_t size = 1024) {
        std::string buffer(static_cast<std::size_t>(size), '\x7F');
        vessa::GetErrorString(code, buffer.data(), size);
        return buffer.c_str();
    }
};

TEST_F(ErrorTexts, CodesOfTheKernelAndHostsTakeListNineThousand) {
    ErrorResources resources("    range -200 -100 5\n");
    struct Case {
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {0x20000000, hostItem(1)},
        {0x20000001, hostItem(2)},
        {0x2000000B, hostItem(12)},
        {0x20000011, hostItem(18)},
        // The next code goes through the range table: no row, item 1, with the code.
        {0x20000012, "other text 1 (536870930)"},
        {0x1FFFFFFF, "other text 1 (536870911)"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(errorString(row.code), row.text) << std::hex << row.code;
        EXPECT_EQ(getText(row.code), row.text + "!") << std::hex << row.code;
    }
}

TEST_F(ErrorTexts, OtherCodesTakeTheFirstRowThatHoldsThem) {
    struct Case {
        std::string rows;
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {"    range -200 -100 5\n", -108, "other text 5 (-108)"},
        {"    range -200 -100 5\n", -100, "other text 5 (-100)"},
        {"    range -200 -100 5\n", -99, "other text 1 (-99)"},
        // Overlapping rows: the first in the resource wins.
        {"    range -50 -40 3\n    range -43 -43 4\n", -43, "other text 3 (-43)"},
        {"    range -43 -43 4\n    range -50 -40 3\n", -43, "other text 4 (-43)"},
        // Bounds are signed 16-bit: 65493 is not -43, 2^31 - 1 matches no row.
        {"    range -43 -43 4\n", 65493, "other text 1 (65493)"},
        {"    range -32768 32767 6\n", 32768, "other text 1 (32768)"},
        {"    range -32768 32767 6\n", -32768, "other text 6 (-32768)"},
        {"    range 12 12 2\n    range 1 200 7\n", 12, "other text 2 (12)"},
        // No table at all: item 1.
        {"", -43, "other text 1 (-43)"},
        // A row naming an item the list lacks: an empty text, then the code.
        {"    range 5 5 40\n", 5, " (5)"},
    };
    for (const Case& row : cases) {
        ErrorResources resources(row.rows);
        EXPECT_EQ(errorString(row.code), row.text) << row.rows << row.code;
    }
}

TEST_F(ErrorTexts, GetTextJoinsTheDetail) {
    ErrorResources resources("    range -200 -100 5\n", 6);
    const std::string detail = "/Shows/My Show.qp";
    EXPECT_EQ(getText(-108, &detail), "other text 5 (-108):   " + detail);
    EXPECT_EQ(getText(0x2000000B, &detail), hostItem(12) + ":   " + detail);
    // An empty text: the detail alone, and no "!" without one.
    EXPECT_EQ(getText(0x20000005, &detail), detail);
    EXPECT_EQ(getText(0x20000005), "");
    const std::string empty;
    EXPECT_EQ(getText(0x2000000B, &empty), hostItem(12) + ":   ");
}

TEST_F(ErrorTexts, GetTextRefusesArgumentsOfTheWrongKind) {
    ErrorResources resources("");
    const std::string tooLong(1024, 'x');
    EXPECT_EQ(getText(qel::makeInteger(-43), &tooLong).second, qel::kRuntimeFailure);
    EXPECT_EQ(getText(qel::makeBoolean(true), nullptr).second, qel::kRuntimeFailure);
    EXPECT_EQ(run([&] {
                  qel::fqSend(machine, Q_GETTEXT, qel::fqFetch(machine, Q_OERRORRANGE),
                              {qel::makeInteger(-43), qel::makeInteger(7)});
              }),
              qel::kRuntimeFailure);
    // Just below the limit is taken whole, then cut to 1023 bytes with the text before it.
    const std::string longest(1023, 'y');
    auto [text, raised] = getText(qel::makeInteger(-43), &longest);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, 26), "other text 1 (-43):   yyyy");
}

// Cuts to a buffer's size never split a UTF-8 character.
TEST_F(ErrorTexts, CutsFallBetweenCharacters) {
    ErrorResources resources("");
    // "other text 1 (-43)" is ASCII: GetErrorString cuts it anywhere.
    EXPECT_EQ(errorString(-43, 6), "other");
    EXPECT_EQ(errorString(-43, 1), "");

    // 1023 - 22 = 1001 bytes of detail fit; the 2- and 3-byte characters around that end
    // must go whole or not at all.
    for (const std::string& character : {std::string("\xC3\xA9"), std::string("\xE2\x82\xAC")}) {
        std::string detail(999, 'z');
        while (detail.size() < 1020)
            detail += character;
        auto [text, raised] = getText(qel::makeInteger(-43), &detail);
        ASSERT_EQ(raised, 0);
        const std::string whole = "other text 1 (-43):   " + detail;
        EXPECT_LE(text.size(), 1023u);
        EXPECT_GT(text.size(), 1023u - character.size());
        EXPECT_EQ(whole.compare(0, text.size(), text), 0);
        EXPECT_NE(static_cast<unsigned char>(whole[text.size()]) & 0xC0, 0x80) << "cut inside a character";
    }
    EXPECT_EQ(vessa::utf8PrefixLength("a\xE2\x82\xAC", 3), 1u);
    EXPECT_EQ(vessa::utf8PrefixLength("a\xE2\x82\xAC", 4), 4u);
    EXPECT_EQ(vessa::utf8PrefixLength("ab", 1), 1u);
}

TEST_F(ErrorTexts, ReportErrorShowsAStopAlertExceptForZero) {
    ErrorResources resources("    range -43 -43 4\n");
    toolbox::alerts::ClearRecordedAlerts();
    vessa::ReportError(0);
    EXPECT_TRUE(toolbox::alerts::RecordedAlerts().empty());
    vessa::ReportError(-43);
    vessa::ReportError(0x2000000C);
    const std::vector<toolbox::alerts::AlertRecord> alerts = toolbox::alerts::RecordedAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].type, kAlertStopAlert);
    EXPECT_EQ(alerts[0].message, "other text 4 (-43)");
    EXPECT_EQ(alerts[0].explanation, "");
    ASSERT_EQ(alerts[0].buttons.size(), 1u);
    EXPECT_EQ(alerts[0].buttons[0].item, kAlertStdAlertOKButton);
    EXPECT_EQ(alerts[1].message, hostItem(13));
    toolbox::alerts::ClearRecordedAlerts();
}

// The texts both hosts ship: one for each of the kernel's and hosts' codes, and a text of
// its own for each status of the errno table, for 12 and for the POSIX error numbers.
TEST_F(ErrorTexts, ShippedTextsTellTheCodesApart) {
    const std::string file = MainBundlePath() + "/Contents/Resources/Harness.resources";
    const ResFileRefNum shipped = OpenResFile(file);
    ASSERT_NE(shipped, kResFileNotOpened) << ResErrorMessage();
    std::set<std::string> hostTexts;
    for (int32_t code = 0x20000000; code <= 0x20000011; ++code)
        hostTexts.insert(errorString(code));
    EXPECT_EQ(hostTexts.size(), 18u);
    EXPECT_EQ(hostTexts.count(""), 0u);

    // The text without its code.
    auto plain = [](int32_t code) {
        std::string text = errorString(code);
        return text.substr(0, text.rfind(" ("));
    };
    const std::string fallback = plain(0x30000000);
    const int32_t statuses[] = {-34, -37, -42, -43, -44, -47, -48, -120, -1302, -5000, -108, -50, -36};
    std::set<std::string> statusTexts;
    for (int32_t status : statuses) {
        EXPECT_NE(plain(status), fallback) << status;
        statusTexts.insert(plain(status));
    }
    EXPECT_EQ(statusTexts.size(), std::size(statuses));
    EXPECT_EQ(plain(12), plain(-108));
    // A damaged media archive (LZO's codes, the reader's refusals) has a text of its own.
    EXPECT_EQ(plain(-1), plain(-12));
    EXPECT_NE(plain(-1), plain(-13));
    EXPECT_NE(plain(-1), fallback);
    EXPECT_EQ(statusTexts.count(plain(-1)), 0u);
    // Each POSIX error number the table knows reads as its status; the others have a text
    // of their own, neither the fallback nor a status's.
    for (int number : {ENOENT, ENOTDIR, EEXIST, EACCES, EPERM, ENOSPC, EDQUOT, ENAMETOOLONG, EROFS, EBUSY,
                       ETXTBSY, ENOTEMPTY, EMFILE, ENFILE, ENOMEM, EISDIR, EINVAL, EIO})
        EXPECT_EQ(plain(number), plain(OSStatusFromErrno(number))) << number;
    for (int number : {EAGAIN, EPIPE, ECONNREFUSED}) {
        EXPECT_NE(plain(number), fallback) << number;
        EXPECT_EQ(statusTexts.count(plain(number)), 0u) << number;
    }
    EXPECT_NE(plain(-9999), fallback);
    CloseResFile(shipped);
}

} // namespace
