// GENERATOR natives: literals written to a file read back through the compiler as the
// same values, identifiers, refused values, and saves that fail without touching the
// file they would replace.

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "natives_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// These tests drive the generator natives through one generator instance that stays on the
// machine's stack, and judge them by the raised code and by the bytes found on disk. Output is
// collected between an open and a close, and the target file changes only at a close, so a test
// closes before it reads. The round-trip test goes further and compiles the written text, then
// compares the loaded values with those it wrote. The other tests cover refused calls, reopening
// and failed saves. Each test works in a folder of its own, which lets two of them count directory
// entries to find leftover temporary files.
class GeneratorNatives : public NativesFixture {
  protected:
    void SetUp() override {
        NativesFixture::SetUp();
        ClassRecord* generatorClass = makeClass("cTestGenerator");
        // The field must exist and be inherited before the instance is made below, since the
        // instance takes its layout from the class.
        fqCreateField(generatorClass, gqKernel->kernelMessages[25], -1, -1);
        fqInheritAll();
        // generator() finds the instance by its distance from the stack's top, so nothing may be
        // pushed before it.
        ASSERT_EQ(machine->stack, machine->stackTop);
        push(instance(generatorClass)); // the generator lives in the stack's first slot
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("qel_generator_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Closes a file that a failed assertion may have left open. This comes before the folder
        // is removed and while the machine still exists; closing a closed generator raises
        // nothing.
        call(GeneratorCloseFile, generator(), {});
        std::filesystem::remove_all(folder);
        NativesFixture::TearDown();
    }

    // Names the stack slot instead of keeping the Value, so each call reads the instance's current
    // place even after a collection has moved it.
    static Arg generator() { return Arg::stored(0); }
    int32_t echo(NativeFunction native, std::vector<Arg> arguments = {}) {
        return call(native, generator(), arguments);
    }
    int32_t text(const std::string& t) { return echo(GeneratorEchoText, {Arg::string(t)}); }
    // Reads in binary so bytes compare exactly. A file that cannot be opened gives an empty
    // string, not an error.
    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes a file holding old text, for the failed saves to leave alone.
    void writeOld(const std::filesystem::path& path) { std::ofstream(path, std::ios::binary) << "old text"; }

    std::filesystem::path folder;
};

// Builds a REAL from the float's bit pattern, so comparisons are exact to the bit and NAN and
// INFINITY can be passed too.
Value real(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return makeValue(kTagReal, bits);
}

TEST_F(GeneratorNatives, LiteralsReadBackAsTheSameValues) {
    // A RATIONAL's payload counts 65536ths: 98304 is 1.5, -49152 is -0.75, and 1 is the smallest
    // positive step. INT32_MIN is included because its magnitude does not fit a positive int32_t.
    // The characters cover the quotes and backslash, zero, and codes beyond one byte and beyond 16
    // bits.
    const std::vector<Value> immediates = {
        gqVoid,
        gqTrue,
        gqFalse,
        makeInteger(INT32_MIN),
        makeInteger(INT32_MAX),
        makeInteger(0),
        makeValue(kTagRational, 98304),
        makeValue(kTagRational, static_cast<uint32_t>(-49152)),
        makeValue(kTagRational, 1),
        makeValue(kTagRational, static_cast<uint32_t>(INT32_MIN)),
        real(2.5f),
        real(-0.125f),
        real(1.0e6f),
        makeValue(kTagCharacter, 'a'),
        makeValue(kTagCharacter, '\''),
        makeValue(kTagCharacter, '\\'),
        makeValue(kTagCharacter, '"'),
        makeValue(kTagCharacter, 0),
        makeValue(kTagCharacter, 233),
        makeValue(kTagCharacter, 0x20AC),
        makeValue(kTagCharacter, 0x1F600),
    };
    // The explicit length 8 keeps the zero byte and the four letters after it; without it the
    // string would end at "nul".
    const std::vector<std::string> strings = {"",
                                              "say \"hi\"",
                                              "back\\slash",
                                              std::string("nul\0byte", 8),
                                              "caf\xC3\xA9 \xF0\x9F\x98\x80",
                                              "tab\tline\n"};
    std::filesystem::path path = folder / "saved.q";
    ASSERT_EQ(echo(GeneratorOpenFile, {Arg::string(path.string())}), kNoRaise);
    // Declares D, the name given to load below, and cRec, which the record r fills later. The open
    // bracket starts the array that receives each literal in turn.
    ASSERT_EQ(text("module is D end;\nobject D is 0;\nclass cRec has A; B; end;\nobject o is ["), kNoRaise);
    for (Value v : immediates) {
        // CHARACTER is what remains after the other tags, so a new kind of immediate in the list
        // needs its own case here.
        NativeFunction native = v.tag == kTagNone       ? GeneratorEchoNone
                                : v.tag == kTagBoolean  ? GeneratorEchoBoolean
                                : v.tag == kTagInteger  ? GeneratorEchoInteger
                                : v.tag == kTagRational ? GeneratorEchoRational
                                : v.tag == kTagReal     ? GeneratorEchoReal
                                                        : GeneratorEchoCharacter;
        ASSERT_EQ(echo(native, v.tag == kTagNone ? std::vector<Arg>{} : std::vector<Arg>{v}), kNoRaise);
        // A separator also follows the last immediate and the last string, because more elements
        // come after them until the bracket closes.
        ASSERT_EQ(text(", "), kNoRaise);
    }
    for (const std::string& s : strings) {
        ASSERT_EQ(echo(GeneratorEchoString, {Arg::string(s)}), kNoRaise);
        ASSERT_EQ(text(", "), kNoRaise);
    }
    // A vector of each literal kind, and a nested array.
    text("{");
    // Codes are not checked one by one from here on; a literal that went missing would show in the
    // compile or in the comparisons below.
    echo(GeneratorEchoInteger, {makeInteger(-1)});
    text(", ");
    echo(GeneratorEchoInteger, {makeInteger(7)});
    text("}, {");
    echo(GeneratorEchoCharacter, {makeValue(kTagCharacter, 0x1F600)});
    text(", ");
    echo(GeneratorEchoCharacter, {makeValue(kTagCharacter, '\'')});
    text("}, {");
    echo(GeneratorEchoRational, {makeValue(kTagRational, 32768)});
    text("}, {");
    echo(GeneratorEchoReal, {real(-3.75f)});
    text("}, [");
    echo(GeneratorEchoString, {Arg::string("in")});
    text("]];\nobject r is cRec with A: ");
    // A string that is a single quote mark would end its own literal early if it were not escaped.
    echo(GeneratorEchoString, {Arg::string("\"")});
    text("; B: ");
    echo(GeneratorEchoRational, {makeValue(kTagRational, 98304)});
    text("; end;\nobject ");
    // The identifier is built from name and number: "my-Name" with -3 becomes O_MY_NAME_N3, in
    // capitals, with the hyphen as an underscore and N for the minus sign. "x" with 12 becomes
    // O_X_12.
    ASSERT_EQ(echo(GeneratorEchoIdentifier, {Arg::string("my-Name"), -3}), kNoRaise);
    text(" is 1;\nobject ");
    echo(GeneratorEchoIdentifier, {Arg::string("x"), 12});
    text(" is 2;\n");
    ASSERT_EQ(echo(GeneratorCloseFile), kNoRaise);

    std::string source = contents(path);
    // Checks the spelling as well as the values: a character beyond 16 bits is written as eight
    // hex digits, a RATIONAL as its payload over 65536, and a REAL with six decimals.
    EXPECT_NE(source.find("'\\$0001F600'"), std::string::npos) << source;
    EXPECT_NE(source.find("98304:65536"), std::string::npos);
    EXPECT_NE(source.find("2.500000"), std::string::npos);
    EXPECT_NE(source.find("\"say \\\"hi\\\"\""), std::string::npos);
    EXPECT_NE(source.find("O_MY_NAME_N3"), std::string::npos);
    EXPECT_NE(source.find("O_X_12"), std::string::npos);

    LoadOutcome outcome = load(source, "D");
    ASSERT_EQ(outcome.raised, kNoRaise) << source << (outcome.errors.empty() ? "" : outcome.errors[0]);
    ASSERT_EQ(outcome.errors, std::vector<std::string>{}) << source;
    Value list = objectValue(outcome.module, "o");
    ASSERT_EQ(list.tag, kTagObject);
    HeapHeader* row = headerOf(list);
    // 21 immediates, 6 strings, 4 vectors and the nested array make 32 slots. This must hold
    // before the loops below index the row.
    ASSERT_EQ(slotCountOf(row), immediates.size() + strings.size() + 5);
    // The index runs on through both loops and the reads after them, so the checks must keep the
    // order in which the elements were written.
    size_t i = 0;
    for (Value v : immediates) {
        EXPECT_EQ(slotsOf(row)[i], v) << "element " << i << "\n" << source;
        ++i;
    }
    for (const std::string& s : strings) {
        EXPECT_EQ(textOf(slotsOf(row)[i]), s) << "element " << i;
        ++i;
    }
    Value integers = slotsOf(row)[i++];
    // The source names no class for the braces; the compiler picks it from the literals inside.
    // The element -1 comes back as the payload 0xFFFFFFFF.
    EXPECT_EQ(headerOf(integers)->objectClass, basic(kClassIntegers));
    EXPECT_EQ(elementsOf(integers), (std::vector<uint32_t>{0xFFFFFFFFu, 7}));
    Value characters = slotsOf(row)[i++];
    EXPECT_EQ(headerOf(characters)->objectClass, basic(kClassCharacters));
    EXPECT_EQ(elementsOf(characters), (std::vector<uint32_t>{0x1F600, '\''}));
    Value rationals = slotsOf(row)[i++];
    // 32768 is one half in 65536ths.
    EXPECT_EQ(elementsOf(rationals), (std::vector<uint32_t>{32768}));
    Value reals = slotsOf(row)[i++];
    EXPECT_EQ(elementsOf(reals), (std::vector<uint32_t>{real(-3.75f).payload}));
    Value nested = slotsOf(row)[i++];
    EXPECT_EQ(textOf(slotsOf(headerOf(nested))[0]), "in");
    Value record = objectValue(outcome.module, "r");
    ASSERT_EQ(record.tag, kTagObject);
    EXPECT_EQ(slotCountOf(headerOf(record)), 2u);
    EXPECT_EQ(objectValue(outcome.module, "O_MY_NAME_N3"), makeInteger(1));
    EXPECT_EQ(objectValue(outcome.module, "O_X_12"), makeInteger(2));
}

TEST_F(GeneratorNatives, RefusesWhatCannotBeWrittenOrRead) {
    // Nothing has been opened yet, so there is no file to write to.
    EXPECT_EQ(echo(GeneratorEchoInteger, {makeInteger(1)}), kRuntimeFailure) << "closed";
    EXPECT_EQ(echo(GeneratorCloseFile), kNoRaise);
    EXPECT_EQ(echo(GeneratorOpenFile, {makeInteger(1)}), kRuntimeFailure);
    // An overlong path gets the generator's own refusal, while the missing folder on the next line
    // raises the system's error number.
    EXPECT_EQ(echo(GeneratorOpenFile, {Arg::string(std::string(1100, 'a'))}), kRuntimeFailure);
    EXPECT_EQ(echo(GeneratorOpenFile, {Arg::string((folder / "missing" / "x.q").string())}), ENOENT);
    std::filesystem::path path = folder / "refused.q";
    ASSERT_EQ(echo(GeneratorOpenFile, {Arg::string(path.string())}), kNoRaise);
    // NAN and INFINITY are refused instead of being written as text that could not be read back.
    EXPECT_EQ(echo(GeneratorEchoReal, {real(NAN)}), kRuntimeFailure);
    EXPECT_EQ(echo(GeneratorEchoReal, {real(INFINITY)}), kRuntimeFailure);
    // The tag decides, not the payload: a REAL whose bits are zero is still not an INTEGER.
    EXPECT_EQ(echo(GeneratorEchoInteger, {makeValue(kTagReal, 0)}), kRuntimeFailure);
    EXPECT_EQ(echo(GeneratorEchoString, {makeInteger(4)}), kRuntimeFailure);
    // The refused calls must leave the file open and add nothing to it, so this 5 is the whole
    // content.
    ASSERT_EQ(echo(GeneratorEchoInteger, {makeInteger(5)}), kNoRaise);
    ASSERT_EQ(echo(GeneratorCloseFile), kNoRaise);
    EXPECT_EQ(contents(path), "5");
}

TEST_F(GeneratorNatives, ReopeningClosesThePreviousFile) {
    std::filesystem::path first = folder / "first.q";
    std::filesystem::path second = folder / "second.q";
    writeOld(first);
    ASSERT_EQ(echo(GeneratorOpenFile, {Arg::string(first.string())}), kNoRaise);
    EXPECT_EQ(contents(first), "old text") << "replaced only when closed";
    ASSERT_EQ(text("one"), kNoRaise);
    // Opening the second file completes the save of the first, as a close would; "one" must end up
    // in first.q and not be dropped.
    ASSERT_EQ(echo(GeneratorOpenFile, {Arg::string(second.string())}), kNoRaise);
    ASSERT_EQ(text("two"), kNoRaise);
    ASSERT_EQ(echo(GeneratorCloseFile), kNoRaise);
    EXPECT_EQ(contents(first), "one");
    EXPECT_EQ(contents(second), "two");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary files left";
}

TEST_F(GeneratorNatives, AFullDeviceRaisesAtClose) {
    // On Linux this device opens normally but fails writes with ENOSPC. The four bytes are
    // accepted at first, so the error appears only when the close sends them out.
    ASSERT_EQ(echo(GeneratorOpenFile, {Arg::string("/dev/full")}), kNoRaise);
    ASSERT_EQ(text("text"), kNoRaise);
    EXPECT_EQ(echo(GeneratorCloseFile), ENOSPC);
    EXPECT_EQ(text("more"), kRuntimeFailure) << "the failed save closed the generator";
}

TEST_F(GeneratorNatives, ASaveThatRunsOutOfSpaceLeavesTheOldFile) {
    std::filesystem::path path = folder / "project.q";
    writeOld(path);
    // A file size limit stands in for a full disk: writes beyond it fail with EFBIG.
    struct sigaction ignore {};
    struct sigaction previousAction {};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with EFBIG.
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Codes are kept and checked only after the limit and the signal action are restored, so that
    // the test's own output is not written under the limit.
    int32_t openCode = echo(GeneratorOpenFile, {Arg::string(path.string())});
    int32_t writeCode = kNoRaise;
    // Up to 20000 bytes go against a limit of 4096, and the loop stops at the first failure.
    for (int i = 0; i < 20 && writeCode == kNoRaise; ++i)
        writeCode = text(std::string(1000, 'x'));
    int32_t closeCode = writeCode == kNoRaise ? echo(GeneratorCloseFile) : kNoRaise;
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &previousAction, nullptr);
    EXPECT_EQ(openCode, kNoRaise);
    // Buffering decides whether the error shows in a write or only at the close; either is
    // accepted if the code is EFBIG.
    EXPECT_EQ(writeCode == kNoRaise ? closeCode : writeCode, EFBIG);
    EXPECT_EQ(contents(path), "old text");
    // The one entry left is project.q itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "temporary file removed";
}

} // namespace
