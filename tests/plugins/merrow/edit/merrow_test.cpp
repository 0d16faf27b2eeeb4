// The utility plug-in's harness fixture (see merrow_test.h) and the entry hook's recorder.
#include "merrow_test.h"

#include <filesystem>
#include <fstream>

#include "host_stub.h"
#include "qel/objects.h"

namespace merrow_test {

// The function-local static is built on first use, so the entry hook and the tests share one list
// whichever calls first; the reference lets a test clear it between sends.
std::vector<std::string>& enteredNatives() {
    static std::vector<std::string> entered;
    return entered;
}

} // namespace merrow_test

// Called by the plug-in's natives on entry (test builds look it up in the program).
extern "C" __attribute__((visibility("default"))) void ostrelNativeEntered(const char* native) {
    merrow_test::enteredNatives().emplace_back(native);
}

namespace merrow_test {

// Clearing comes last, so entries recorded while the bundle loads don't count towards a test.
void MerrowTest::SetUp() {
    HarnessTest::SetUp();
    plugin = loadPlugin("EditMerrow");
    enteredNatives().clear();
}

// Must run inside runIn, and before the caller reads an object out of its root, since making a
// STRING can move objects.
std::vector<Value> MerrowTest::materialize(const std::vector<Arg>& arguments) {
    return harness::makeSendArguments(machine, arguments, scratch, kScratch, roots);
}

Outcome MerrowTest::send(Value receiver, uint16_t id, const std::vector<Arg>& arguments) {
    Outcome outcome;
    // The receiver may sit in a root; read it there after the texts were made.
    int root = -1;
    // A receiver held by value goes stale if making the texts moves it, so its slot is remembered
    // instead. Immediates match no slot and are used as given.
    for (int index = 0; index < kRoots; ++index)
        if (qel::isHeapObject(receiver) && roots[index] == receiver) root = index;
    outcome.code = runIn("EditMerrow", [&] {
        std::vector<Value> values = materialize(arguments);
        Value target = root >= 0 ? roots[root] : receiver;
        auto count = static_cast<int32_t>(values.size());
        // Room for the arguments plus two slots, the count and the receiver: two arguments ask for
        // -4.
        fqOverflow(machine, -(count + 2));
        // The stack grows downwards, so pushing from last to first leaves the receiver at
        // stack[0], the count at stack[1] and the first argument at stack[2].
        for (auto argument = values.rbegin(); argument != values.rend(); ++argument)
            *--machine->stack = *argument;
        *--machine->stack = qel::makeInteger(count);
        *--machine->stack = target;
        fqCallID(machine, id);
        machine->stack += count + 2;
        outcome.answer = machine->accumulator;
        // The bytes are copied while still in the frame, before anything else can move the answer.
        // An ARRAY holds values, not bytes, and leaves outcome.bytes empty.
        if (qel::isHeapObject(outcome.answer)) {
            qel::HeapHeader* header = qel::headerOf(outcome.answer);
            if (!header->holdsValues) outcome.bytes = bytesOf(outcome.answer);
        }
    });
    return outcome;
}

// EXPECT_EQ doesn't stop the test, so after a raise the caller goes on with whatever answer the
// Outcome holds.
Value MerrowTest::answer(Value receiver, uint16_t id, const std::vector<Arg>& arguments) {
    Outcome outcome = send(receiver, id, arguments);
    EXPECT_EQ(outcome.code, 0);
    return outcome.answer;
}

// An answer that is no STRING is reported and then read as an empty text, so the optional is never
// dereferenced empty.
std::string MerrowTest::textAnswer(Value receiver, uint16_t id, const std::vector<Arg>& arguments) {
    Outcome outcome = send(receiver, id, arguments);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(outcome.bytes.has_value()) << "the answer is no STRING";
    return outcome.bytes.value_or("");
}

namespace {

// Classes refining the plug-in's, for the tests that need an answer to change between two
// sends or a native entered again from inside its own send.
constexpr char kScript[] = R"(module MerrowTestScript: 0;

-- A file whose ISFILEUNICODE answers the items of its ARRAY UNICODE in turn.
class cScriptedFile is EditMerrow!cMW_File; has
    ISFILEUNICODE() do
        result := self.UNICODE @ 1;
        self.UNICODE := self.UNICODE.Take(2, self.UNICODE.Count() - 1);
    end;
end;

-- A file that closes itself when the first chunk of a read arrives.
class cClosingFile is EditMerrow!cMW_File; has
    APPENDTOREADBUFFER(text) do self.CLOSEAUX(); end;
end;

-- A string object that tokenizes each token holding "-" again at "-", from inside the
-- message its tokenizer sends.
class cNestedTokens is EditMerrow!cMW_String; has
    TOKENLISTAPPENDAUX(token) do
        if self.TOKENLIST = void then self.TOKENLIST := [token]; else self.TOKENLIST := self.TOKENLIST + [token]; end;
        if token.Find("-", 1) > 0 then self.TOKENIZEAUX(token, "-"); end;
    end;
end;
)";

// The script's path, written once per run.
std::string scriptPath() {
    static const std::string path = [] {
        // The process id keeps test processes running side by side from writing the same file.
        std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("MerrowTestScript-" + std::to_string(getpid()) + ".q");
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before its path is handed out.
        std::ofstream(file) << kScript;
        return file.string();
    }();
    return path;
}

} // namespace

Value MerrowTest::makeScripted(const char* name) {
    std::string qualified = std::string("MerrowTestScript!") + name;
    Value made{};
    EXPECT_EQ(run([&] { made = newScripted(scriptPath(), qualified, scratch); }), 0) << name;
    return made;
}

// The new object is in no root yet: store it in one before making anything else, or send cannot
// follow it when it moves.
Value MerrowTest::make(uint16_t classId) {
    Value made{};
    EXPECT_EQ(runIn("EditMerrow", [&] { made = qel::fqCreate(machine, classId); }), 0);
    return made;
}

Value MerrowTest::object(uint16_t id) {
    Value fetched{};
    EXPECT_EQ(runIn("EditMerrow", [&] { fetched = qel::fqFetch(machine, id); }), 0);
    return fetched;
}

Value MerrowTest::fieldOf(Value object, uint16_t id) {
    Value read{};
    EXPECT_EQ(runIn("EditMerrow", [&] { read = qel::fqGetField(machine, object, id); }), 0);
    return read;
}

void MerrowTest::setFieldOf(Value object, uint16_t id, Arg value) {
    int root = -1;
    for (int index = 0; index < kRoots; ++index)
        if (qel::isHeapObject(object) && roots[index] == object) root = index;
    EXPECT_EQ(runIn("EditMerrow",
                    [&] {
                        // The value is made first and the root read after, for the same reason as
                        // in send.
                        Value stored = materialize({value}).front();
                        qel::fqPutField(machine, root >= 0 ? roots[root] : object, id, stored);
                    }),
              0);
}

std::vector<Value> MerrowTest::itemsOf(Value array) {
    if (!qel::isHeapObject(array)) return {};
    qel::HeapHeader* header = qel::headerOf(array);
    Value* first = qel::slotsOf(header);
    // These are copies outside any root, good only until objects next move.
    return std::vector<Value>(first, first + qel::slotCountOf(header));
}

std::vector<std::string> MerrowTest::textsOf(Value array) {
    std::vector<std::string> texts;
    // Nothing here makes a qel object, so the copied items stay valid throughout the loop.
    for (Value item : itemsOf(array))
        texts.push_back(bytesOf(item));
    return texts;
}

std::string MerrowTest::bytesOf(Value string) {
    if (!qel::isHeapObject(string)) return "<not a string>";
    qel::HeapHeader* header = qel::headerOf(string);
    // dataSize counts one byte past the text, so "abc" has 4 and yields 3; the explicit length
    // keeps embedded zero bytes.
    return std::string(qel::dataOf(header), header->dataSize - 1);
}

} // namespace merrow_test
