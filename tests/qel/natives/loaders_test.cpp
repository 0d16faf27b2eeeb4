// The loaders of the KERNEL object: documents in the calling machine's heap, scripts
// loaded once, and the clean-up after a failed load.

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "natives_fixture.h"
#include "parser_internal.h"
#include "qel/handles.h"

namespace qel::testing {
namespace {

// Writes small sources into a folder of its own, loads them through the natives and checks the
// value, the modules and classes left registered, and the holds left on the kernel. The two
// observers are plain functions that get the test object back through their context pointer and
// collect messages in progress and parserErrors. They are set once the kernel exists and cleared
// before it goes. Each test calls expectUnlocked after its loads, whether these succeed or raise.
class Loaders : public NativesFixture {
  protected:
    void SetUp() override {
        NativesFixture::SetUp();
        // The process id keeps test programs running at the same time out of each other's folders.
        folder = ::testing::TempDir() + "qel_loaders_" + std::to_string(getpid()) + "/";
        std::string command = "mkdir -p " + folder;
        ASSERT_EQ(std::system(command.c_str()), 0);
        setLoaderProgressObserver(&Loaders::observe, this);
        setParserReportObserver(&Loaders::observeParser, this);
    }
    void TearDown() override {
        // The observers point at this object, so they are cleared before the fixture and its
        // kernel are taken down.
        setLoaderProgressObserver(nullptr, nullptr);
        setParserReportObserver(nullptr, nullptr);
        NativesFixture::TearDown();
        std::string command = "rm -rf " + folder;
        (void)std::system(command.c_str());
    }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = folder + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a loader opens it. An existing file of that name is replaced.
        std::ofstream(path) << text;
        return path;
    }

    // Nothing of a load is left holding the lock or the chunk mutex.
    void expectUnlocked() {
        EXPECT_EQ(writerDepth(), 0);
        EXPECT_NE(gqChunkMachine, machine);
    }

    static void observe(void* context, const char* text) {
        static_cast<Loaders*>(context)->progress.push_back(text);
    }

    static void observeParser(void* context, bool error, const char*, int32_t line, const char* text) {
        // Reports that are not errors are dropped. The rest are kept as "line: text", ready to
        // print when a load fails unexpectedly.
        if (error) static_cast<Loaders*>(context)->parserErrors.push_back(std::to_string(line) + ": " + text);
    }

    std::string folder;
    std::vector<std::string> progress;
    std::vector<std::string> parserErrors;
};

TEST_F(Loaders, ADocumentLivesInTheCallersHeapAndSurvivesCollection) {
    std::string path = write("doc.qe", "module D: [1, \"two\", [3]];");
    Value document = call(KernelLoadFile, gqVoid, {string(path.c_str())});
    expectUnlocked();
    ASSERT_EQ(document.tag, kTagObject);
    // A document is an ordinary heap object and is not registered as a module under its path,
    // unlike a script, whose value is permanent.
    EXPECT_EQ(headerOf(document)->permanent, 0);
    EXPECT_EQ(fqGetModule(path.c_str()), nullptr);

    // The stack entry keeps the document reachable through both collections, and the value is
    // taken back from there. The block collection runs with the chunk lock held.
    push(document);
    fqCollectMachineHeaps(machine);
    fqLockChunk(machine);
    fqCollectBlocks();
    fqUnlockChunk(machine);
    document = pop();
    Value* items = slotsOf(headerOf(document));
    EXPECT_EQ(items[0], makeInteger(1));
    EXPECT_EQ(textOf(items[1]), "two");
    EXPECT_EQ(slotsOf(headerOf(items[2]))[0], makeInteger(3));
}

TEST_F(Loaders, RefusedDocumentsLeaveNothingBehind) {
    // Making a string first gives the heap its segment before the mark is read. Otherwise a
    // segment made during the first load would count as something left behind.
    string("the machine heap's first segment");
    uint64_t before = gqChunkMark;
    std::string path = write("classy.qe", "module F: 5;\nclass cLeft has Z; end;");
    // The module line is fine by itself; the class declaration is what a document may not contain.
    // cLeft must not stay registered after the refusal.
    EXPECT_EQ(callRaises(KernelLoadFile, gqVoid, {string(path.c_str())}), kReportedErrors);
    expectUnlocked();
    EXPECT_EQ(fqGetClass("cLeft", nullptr, 0), nullptr);
    EXPECT_EQ(fqGetModule(path.c_str()), nullptr);

    path = write("broken.qe", "module G: [1, ;");
    EXPECT_EQ(callRaises(KernelLoadFile, gqVoid, {string(path.c_str())}), kReportedErrors);
    expectUnlocked();
    // A missing file raises the same code as a syntax error, while an argument of the wrong type
    // raises kRuntimeFailure.
    EXPECT_EQ(callRaises(KernelLoadFile, gqVoid, {string((folder + "missing.qe").c_str())}), kReportedErrors);
    expectUnlocked();
    EXPECT_EQ(callRaises(KernelLoadFile, gqVoid, {makeInteger(1)}), kRuntimeFailure);
    expectUnlocked();
    // A path of 1024 characters is refused as a wrong argument and not reported as a missing file.
    std::string longPath(1024, 'p');
    EXPECT_EQ(callRaises(KernelLoadFile, gqVoid, {string(longPath.c_str())}), kRuntimeFailure);
    expectUnlocked();
    EXPECT_LE(gqChunkMark, before);
}

TEST_F(Loaders, ALoadInsideALockKeepsTheLockAsItWas) {
    call(KernelLock, gqVoid);
    std::string path = write("locked.qe", "module L: 7;");
    EXPECT_EQ(call(KernelLoadFile, gqVoid, {string(path.c_str())}), makeInteger(7));
    // The depth must be 1 again: 0 would mean the load had dropped the caller's lock, 2 that it
    // had kept its own. The failing load below has to meet the same rule.
    EXPECT_EQ(writerDepth(), 1);
    EXPECT_NE(gqChunkMachine, machine);
    path = write("bad.qe", "module L: ;");
    EXPECT_EQ(callRaises(KernelLoadFile, gqVoid, {string(path.c_str())}), kReportedErrors);
    EXPECT_EQ(writerDepth(), 1);
    EXPECT_NE(gqChunkMachine, machine);
    call(KernelUnlock, gqVoid);
    expectUnlocked();
}

TEST_F(Loaders, AScriptLoadsOnce) {
    std::string path = write("Tools.q", "module Tools: oTool;\nobject oTool is [1, 2, 3];");
    Value first = gqVoid;
    // raised turns a failure into a code, so the assertion can print the parser's first error
    // along with it.
    ASSERT_EQ(raised([&] { first = call(KernelLoadScript, gqVoid, {string(path.c_str())}); }), kNoRaise)
        << (parserErrors.empty() ? "" : parserErrors.front());
    expectUnlocked();
    ASSERT_EQ(first.tag, kTagObject);
    EXPECT_EQ(headerOf(first)->permanent, 1);
    ASSERT_NE(fqGetModule("Tools"), nullptr);
    EXPECT_TRUE(progress.empty());

    // The second load answers the very value of the first and tells the progress observer why
    // nothing was compiled.
    Value second = call(KernelLoadScript, gqVoid, {string(path.c_str())});
    EXPECT_EQ(second, first);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], "'Tools' is already loaded");
    expectUnlocked();
}

TEST_F(Loaders, AFailedScriptIsWithdrawn) {
    // The unknown parent cMissing makes the load fail after a valid module line. If Half stayed
    // registered, the mended file could be taken for one already loaded.
    std::string path = write("Half.q", "module Half: 1;\nclass cHalf is cMissing; end;");
    EXPECT_EQ(callRaises(KernelLoadScript, gqVoid, {string(path.c_str())}), kReportedErrors);
    expectUnlocked();
    EXPECT_EQ(fqGetModule("Half"), nullptr);
    EXPECT_EQ(fqGetClass("cHalf", nullptr, 0), nullptr);

    // Mended, the same name loads.
    write("Half.q", "module Half: 2;");
    EXPECT_EQ(call(KernelLoadScript, gqVoid, {string(path.c_str())}), makeInteger(2));
    // The path here is the folder itself, which cannot be read as a script.
    EXPECT_EQ(callRaises(KernelLoadScript, gqVoid, {string((folder).c_str())}), kReportedErrors);
    expectUnlocked();
}

TEST_F(Loaders, AMissingPluginRaisesAndLeavesNoModule) {
    // Any raised code will do here; what matters is that the holds are gone and no module is
    // registered.
    EXPECT_NE(callRaises(KernelLoadPlugin, gqVoid, {string((folder + "EditNothing.bundle").c_str())}),
              kNoRaise);
    expectUnlocked();
    EXPECT_EQ(fqGetModule("EditNothing"), nullptr);
}

// A 50 KB document compiled from memory a thousand times: once its value is dropped,
// the kernel's chunk use is the same after every load.
TEST_F(Loaders, RepeatedBufferLoadsKeepChunkUseFlat) {
    std::string source = "module Big: [";
    int rows = 0;
    // A row is 100 six-digit numbers and 99 separators in brackets, 800 bytes, plus 2 for the
    // separator between rows. With the 13 bytes of the opening, 63 rows give 50537 bytes and 64
    // give 51339, so the loop stops at 64 rows.
    while (source.size() < 50 * 1024) {
        if (rows++ > 0) source += ", ";
        source += "[";
        for (int i = 0; i < 100; ++i)
            source += (i > 0 ? ", " : "") + std::to_string(100000 + i);
        source += "]";
    }
    source += "];";
    ASSERT_LT(rows, 128);
    uint32_t id = fqRegisterBuffer(machine, source.data(), static_cast<uint32_t>(source.size()));
    Value data = makeValue(kTagPointer, id);
    Value size = makeInteger(static_cast<int32_t>(source.size()));
    uint64_t baseline = 0;
    for (int load = 0; load < 1000; ++load) {
        Value document = call(KernelLoadFileBuffer, gqVoid, {string("big.qe"), data, size});
        ASSERT_EQ(document.tag, kTagObject) << load;
        // The last number of the last row is 100000 + 99, which shows that the text was compiled
        // to its end.
        ASSERT_EQ(slotsOf(headerOf(slotsOf(headerOf(document))[rows - 1]))[99], makeInteger(100099));
        fqCollectMachineHeaps(machine);
        // The baseline is taken after the first load and its collection, so anything that load
        // sets up for good is already counted. From then on a single segment kept per load would
        // move the mark.
        if (load == 0) baseline = gqChunkMark;
        ASSERT_EQ(gqChunkMark, baseline) << load;
    }
    expectUnlocked();
    // A size beyond the buffer's bytes is refused before anything is read.
    Value beyond = makeInteger(static_cast<int32_t>(source.size() + 1));
    EXPECT_EQ(callRaises(KernelLoadFileBuffer, gqVoid, {string("big.qe"), data, beyond}), kRuntimeFailure);
    // Once the handle is released its id no longer names a buffer, so the same call that worked a
    // thousand times raises.
    fqReleaseHandle(machine, id, kBufferHandleKind);
    EXPECT_EQ(callRaises(KernelLoadFileBuffer, gqVoid, {string("big.qe"), data, size}), kRuntimeFailure);
    EXPECT_EQ(callRaises(KernelLoadFileBuffer, gqVoid, {string("big.qe"), data, makeInteger(-1)}),
              kRuntimeFailure);
    expectUnlocked();
}

} // namespace
} // namespace qel::testing
