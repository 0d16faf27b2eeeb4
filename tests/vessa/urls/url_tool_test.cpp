// oURLTool through real sends: the grammar's splits and rebuilds, every getter and
// setter, merging and relativizing, escapes, file URLs, comparing, the odd results kept
// on purpose, the 1024-byte limits and LAUNCHURL's hand-over to the desktop's opener.

#include "sends.h"
#include "urls/url_parts.h"

namespace {

using qel::Value;
using urltest::Answer;
using urltest::Argument;

// One send to oURLTool and its expected answer: a text or a value, or a raise.
struct Case {
    uint16_t message;
    std::vector<std::string> arguments;
    std::variant<std::string, Value> expected;
    int32_t raised = 0;
};

class URLTool : public urltest::SendTest {
  protected:
    Answer tool(uint16_t message, const std::vector<std::string>& texts) {
        std::vector<Argument> arguments(texts.begin(), texts.end());
        return sendTo(Q_OURLTOOL, message, arguments);
    }
    void check(const std::vector<Case>& cases) {
        for (const Case& test : cases) {
            Answer answer = tool(test.message, test.arguments);
            std::string where = test.arguments.empty() ? "" : test.arguments[0];
            if (test.arguments.size() > 1) where += " | " + test.arguments[1];
            EXPECT_EQ(answer.raised, test.raised) << where;
            if (test.raised != 0) continue;
            if (const auto* text = std::get_if<std::string>(&test.expected))
                EXPECT_EQ(answer.text, *text) << where;
            else
                EXPECT_EQ(answer.value, std::get<Value>(test.expected)) << where;
        }
    }
};

// The parts of a split, absent as "-" and present as their text in brackets.
std::string Describe(const vessa::urls::URLParts& parts) {
    std::string text;
    for (const char* part : {parts.scheme, parts.user, parts.password, parts.host, parts.port, parts.path,
                             parts.relativePath, parts.query, parts.fragment})
        if (part) {
            text += '[';
            text += part;
            text += ']';
        } else {
            text += '-';
        }
    return text;
}

// The grammar: each URL's nine parts (scheme, user, password, host, port, path,
// relativePath, query, fragment), and the URL rebuilt from them is the URL again.
TEST_F(URLTool, SplitGivesThePartsAndFlatGivesTheURLBack) {
    struct Split {
        std::string url;
        std::string parts;
    };
    const Split cases[] = {
        {"ftp://host/a/b.mov", "[ftp]--[host]-[a/b.mov]---"},
        {"a/b?x#y", "------[a/b][x][y]"},
        {"a#b?c", "------[a#b][c]-"},
        {"h2o:x", "------[h2o:x]--"},
        {"a+b:x?q", "------[a+b:x][q]-"},
        {"a-b:x", "------[a-b:x]--"},
        {"a.b:x", "------[a.b:x]--"},
        {"?q", "------[][q]-"},
        {"", "------[]--"},
        {"file:///Users/x", "[file]--[]-[Users/x]---"},
        {"http://u:p@h:80/p?q#f", "[http][u][p][h][80][p]-[q][f]"},
        {"http://u@h", "[http][u]-[h]-----"},
        {"http://h", "[http]--[h]-----"},
        {"http://h?q#f", "[http]--[h]---[q][f]"},
        {"http://a@b@c:1:2/", "[http][a]-[b@c][1:2][]---"},
        {"//g/x", "---[g]-[x]---"},
        {"/abs", "-----[abs]---"},
        {":x", "[]-----[x]--"},
        {"mailto:me@here", "[mailto]-----[me@here]--"},
        {"\xC3\xA9t\xC3\xA9:x", "------[\xC3\xA9t\xC3\xA9:x]--"},
    };
    for (const Split& test : cases) {
        vessa::urls::URLParts parts;
        ASSERT_TRUE(vessa::urls::SplitURL(parts, test.url));
        EXPECT_EQ(Describe(parts), test.parts) << test.url;
        EXPECT_EQ(vessa::urls::FlatURL(parts), test.url);
    }
    vessa::urls::URLParts parts;
    EXPECT_TRUE(vessa::urls::SplitURL(parts, std::string(1023, 'a')));
    EXPECT_FALSE(vessa::urls::SplitURL(parts, std::string(1024, 'a')));
}

// Every example the tools are known by, in one table: getters (file names included),
// setters (which make their part present even when empty and use the value as it is),
// merging and relativizing, escapes and file URLs, COMPARE (ASCII letters on unsigned
// bytes) and the odd results kept on purpose: a host set on a relative URL goes straight
// before its path ('m://hostx'), a path set on a URL that has a relative path is not
// written, REMOVEEXTENSION cuts at the last "." wherever it stands, malformed escapes
// decode silently.
TEST_F(URLTool, EveryExampleOfTheTools) {
    const std::string full = "http://u:p@h:80/dir/f.mov?q=1#frag";
    const std::string base = "ftp://h/a/b/c.html";
    check({
        {Q_GETURLSCHEME, {"ftp://host/a/b.mov"}, "ftp"},
        {Q_GETURLHOST, {"ftp://host/a/b.mov"}, "host"},
        {Q_GETURLPATH, {"ftp://host/a/b.mov"}, "a/b.mov"},
        {Q_GETURLFILENAME, {"ftp://host/a/b.mov"}, "b.mov"},
        {Q_GETURLFILENAME, {"ftp://host/b.mov"}, ""},
        {Q_GETURLFILENAME, {"a/b.mov"}, ""},
        {Q_GETURLPATH, {"a/b?x#y"}, ""},
        {Q_GETURLQUERY, {"a/b?x#y"}, "x"},
        {Q_GETURLFRAGMENT, {"a/b?x#y"}, "y"},
        {Q_GETURLQUERY, {"a#b?c"}, "c"},
        {Q_GETURLFRAGMENT, {"a#b?c"}, ""},
        {Q_GETURLUSER, {full}, "u"},
        {Q_GETURLPASSWORD, {full}, "p"},
        {Q_GETURLPORT, {full}, "80"},
        {Q_GETURLQUERY, {full}, "q=1"},
        {Q_GETURLFRAGMENT, {full}, "frag"},
        {Q_GETURLFILENAME, {full}, "f.mov"},
        {Q_GETURLSCHEME, {"h2o:x"}, ""},
        {Q_GETURLHOST, {"file:///Users/x"}, ""},
        {Q_SETURLHOST, {"m:x", "host"}, "m://hostx"},
        {Q_SETURLPATH, {"rel/x", "p"}, "rel/x"},
        {Q_SETURLPATH, {"http://h/a", "b c"}, "http://h/b c"},
        {Q_SETURLQUERY, {"http://h/p", ""}, "http://h/p?"},
        {Q_SETURLQUERY, {"http://h/p?old#f", "new"}, "http://h/p?new#f"},
        {Q_SETURLFRAGMENT, {"http://h/p", "top"}, "http://h/p#top"},
        {Q_SETURLPORT, {"http://h/p", "8080"}, "http://h:8080/p"},
        {Q_SETURLPORT, {"x", "8080"}, "x"},
        {Q_SETURLUSER, {"http://h/p", "me"}, "http://me@h/p"},
        {Q_SETURLPASSWORD, {"http://me@h/p", "pw"}, "http://me:pw@h/p"},
        {Q_SETURLPASSWORD, {"http://h/p", "pw"}, "http://h/p"},
        {Q_SETURLSCHEME, {"http://h/p", "ftp"}, "ftp://h/p"},
        {Q_SETURLSCHEME, {"//h/p", "file"}, "file://h/p"},
        {Q_MERGEURL, {base, "../d.html"}, "ftp://h/a/d.html"},
        {Q_MERGEURL, {base, "../../../d"}, "ftp://h/../d"},
        {Q_MERGEURL, {base, "?q"}, "ftp://h/a/b/?q"},
        {Q_MERGEURL, {base, ""}, "ftp://h/a/b/"},
        {Q_MERGEURL, {base, "/x"}, "ftp://h/x"},
        {Q_MERGEURL, {base, "//g/x"}, "ftp://g/x"},
        {Q_MERGEURL, {base, "./e/../f"}, "ftp://h/a/b/e/../f"},
        {Q_MERGEURL, {base, "."}, "ftp://h/a/b/"},
        {Q_MERGEURL, {base, ".."}, "ftp://h/a/"},
        {Q_MERGEURL, {base, "e#f"}, "ftp://h/a/b/e#f"},
        {Q_MERGEURL, {base, "http://o/z"}, "http://o/z"},
        {Q_MERGEURL, {"http://u:p@h:81", "x"}, "http://u:p@h:81/x"},
        {Q_RELATIVIZEURL, {base, "ftp://h/a/d/e.html"}, "../d/e.html"},
        {Q_RELATIVIZEURL, {base, base}, "c.html"},
        {Q_RELATIVIZEURL, {base, "ftp://other/a/x"}, "//other/a/x"},
        {Q_RELATIVIZEURL, {base, "http://h/a/x"}, "http://h/a/x"},
        {Q_RELATIVIZEURL, {base, "FTP://h/a/x"}, "FTP://h/a/x"},
        {Q_RELATIVIZEURL, {base, "ftp://h?q"}, "?q"},
        {Q_RELATIVIZEURL, {base, "ftp://h/x/y.html?q#f"}, "../../x/y.html?q#f"},
        {Q_RELATIVIZEURL, {"ftp://h", "ftp://h/x"}, "ftp://h/x"},
        {Q_ESCAPEURL, {"a b/c"}, "a%20b%2Fc"},
        {Q_ESCAPEURL, {"!'()*-._~:"}, "!'()*-._%7E%3A"},
        {Q_ESCAPEURL, {"\xC3\xA9"}, "%C3%A9"},
        {Q_PATHTOURL, {"/a b"}, "file:///a%20b"},
        {Q_PATHTOURL, {"/x/y.mov"}, "file:///x/y.mov"},
        {Q_UNESCAPEURLFRAGMENT, {"a%2"}, "a"},
        {Q_UNESCAPEURLFRAGMENT, {"%41%61"}, "Aa"},
        {Q_UNESCAPEURLFRAGMENT, {"%4a%4A"}, "JJ"},
        {Q_UNESCAPEURLFRAGMENT, {"x%zz"}, "xs"}, // 3 * 16 + (0x7A - 0x37) = 0x73
        {Q_UNESCAPEURLFRAGMENT, {"%"}, ""},
        {Q_UNESCAPEURLFRAGMENT, {"ab%41c%"}, "abAc"},
        {Q_URLTOPATH, {"file:///a%20b"}, "/a b"},
        {Q_URLTOPATH, {"FiLe:///x"}, "/x"},
        {Q_URLTOPATH, {"file://host/x"}, "host/x"},
        {Q_URLTOPATH, {"file:///a%2"}, "/a"},
        {Q_URLTOPATH, {"http://h/x"}, "", qel::kRuntimeFailure},
        {Q_URLTOPATH, {"file:/x"}, "", qel::kRuntimeFailure},
        {Q_URLTOPATH, {"file:///a?b"}, "", qel::kRuntimeFailure},
        {Q_URLTOPATH, {"file:///a#b"}, "", qel::kRuntimeFailure},
        // A NUL would cut the path short (another file than the URL names).
        {Q_URLTOPATH, {"file:///etc%00.png"}, "", qel::kRuntimeFailure},
        {Q_URLTOPATH, {"file:///x%FG"}, "", qel::kRuntimeFailure},
        {Q_REMOVEEXTENSION, {"ftp://h.x/dir/file"}, "ftp://h"},
        {Q_REMOVEEXTENSION, {"a.b.c"}, "a.b"},
        {Q_REMOVEEXTENSION, {"none"}, "none"},
        {Q_COMPARE, {"Abc", "aBC"}, qel::makeInteger(0)},
        {Q_COMPARE, {"ab", "abc"}, qel::makeInteger(-1)},
        {Q_COMPARE, {"abc", "ab"}, qel::makeInteger(1)},
        {Q_COMPARE, {"", ""}, qel::makeInteger(0)},
        {Q_COMPARE, {"a", "b"}, qel::makeInteger(-1)},
        {Q_COMPARE, {"\xC3", "a"}, qel::makeInteger(0xC3 - 'a')}, // unsigned bytes: after every ASCII one
        {Q_COMPARE, {"[", "a"}, qel::makeInteger('[' - 'a')},
    });
}

// Inputs of 1024 bytes or more, outputs reaching 1024 bytes and rebuilt URLs of 1024
// bytes or more raise instead of being cut or overflowing.
TEST_F(URLTool, TextsOfTheLimitRaise) {
    const std::string longPath = "ftp://h/" + std::string(1000, 'a') + "/";
    check({
        {Q_GETURLHOST, {"//" + std::string(1021, 'h')}, std::string(1021, 'h')},
        {Q_GETURLHOST, {"//" + std::string(1022, 'h')}, "", qel::kRuntimeFailure},
        {Q_ESCAPEURL,
         {std::string(341, ' ')},
         [] {
             std::string escaped;
             for (int i = 0; i < 341; ++i)
                 escaped += "%20";
             return escaped;
         }()},
        {Q_ESCAPEURL, {std::string(342, ' ')}, "", qel::kRuntimeFailure},
        {Q_PATHTOURL, {std::string(1017, 'p')}, "", qel::kRuntimeFailure},
        {Q_MERGEURL, {longPath, std::string(30, 'b')}, "", qel::kRuntimeFailure},
        {Q_SETURLQUERY, {longPath, std::string(100, 'q')}, "", qel::kRuntimeFailure},
        {Q_SETURLHOST, {std::string(600, 'x'), std::string(600, 'y')}, "", qel::kRuntimeFailure},
        {Q_REMOVEEXTENSION, {std::string(1024, 'r')}, "", qel::kRuntimeFailure},
    });
    Answer answer = sendTo(Q_OURLTOOL, Q_GETURLHOST, {qel::makeInteger(7)});
    EXPECT_EQ(answer.raised, qel::kRuntimeFailure);
    answer = sendTo(Q_OURLTOOL, Q_MERGEURL, {std::string("http://h/"), gqVoid});
    EXPECT_EQ(answer.raised, qel::kRuntimeFailure);
}

// The URL goes to "xdg-open" as one argument, never through a shell; text that cannot be
// a URL (not UTF-8, blanks or control bytes, an opener option) opens nothing.
TEST_F(URLTool, LaunchURLHandsTheURLToTheOpener) {
    const std::string opened[] = {"http://example.com/a?b=c&d=$(e)", "file:///tmp/x%20y", "mailto:a@b",
                                  "http://h/" + std::string(2038, 'l')};
    for (const std::string& url : opened) {
        harness::LaunchLog recorder;
        recorder.answer = -43; // what the opener says is not reported
        EXPECT_EQ(tool(Q_LAUNCHURL, {url}).raised, 0);
        EXPECT_EQ(recorder.launches, (std::vector<std::vector<std::string>>{{"xdg-open", url}}));
    }
    const std::string refused[] = {"",
                                   "http://h/a b",
                                   "http://h/\t",
                                   "http://h/\x7F",
                                   "http://h/\xC3",
                                   "http://h/\xC0\x80",
                                   "http://h/\xED\xA0\x80",
                                   "--help",
                                   "-x"};
    for (const std::string& url : refused) {
        harness::LaunchLog recorder;
        recorder.answer = -43; // what the opener says is not reported
        EXPECT_EQ(tool(Q_LAUNCHURL, {url}).raised, 0) << url;
        EXPECT_TRUE(recorder.launches.empty()) << url;
    }
    harness::LaunchLog recorder;
    EXPECT_EQ(tool(Q_LAUNCHURL, {std::string(2048, 'u')}).raised, qel::kRuntimeFailure);
    EXPECT_TRUE(recorder.launches.empty());
}

} // namespace
