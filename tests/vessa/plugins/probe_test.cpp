// Plug-ins in the harness: the probe's authoring and playback builds loaded side by side in
// one process, each bound to its own module, calling back into qel and reading host handles.

#include "../../plugins/probe/probe_handle.h"
#include "harness.h"
#include "host_stub.h"
#include "qel/handles.h"

// The probe's own Q_ constants: each build's slots, used in a frame of that build's module.
#define QEL_STUB_QUALIFIED
#include "EditProbe_stub/plugin_stub.h"
#include "RunProbe_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace {

using harness::HarnessTest;
using qel::Value;

// A build of the probe and the slots of its messages in its own module.
struct ProbeBuild {
    const char* name;
    uint16_t moduleName;
    uint16_t callTwice;
    uint16_t handleValue;
    uint16_t readFlag;
};

constexpr ProbeBuild kEdit{"EditProbe", qel_module_EditProbe::Q_MODULENAME, qel_module_EditProbe::Q_CALLTWICE,
                           qel_module_EditProbe::Q_HANDLEVALUE, qel_module_EditProbe::Q_READFLAG};
constexpr ProbeBuild kRun{"RunProbe", qel_module_RunProbe::Q_MODULENAME, qel_module_RunProbe::Q_CALLTWICE,
                          qel_module_RunProbe::Q_HANDLEVALUE, qel_module_RunProbe::Q_READFLAG};

class ProbePlugin : public HarnessTest {
  protected:
    Value load(const char* name) { return loadPlugin(name); }
};

TEST_F(ProbePlugin, EachBuildAnswersItsOwnModulesName) {
    for (const ProbeBuild& build : {kEdit, kRun, kEdit}) {
        roots[0] = load(build.name);
        std::string answer;
        EXPECT_EQ(
            runIn(build.name, [&] { answer = textOf(qel::fqSend(machine, build.moduleName, roots[0])); }), 0);
        EXPECT_EQ(answer, build.name);
    }
}

TEST_F(ProbePlugin, NativesCallBackIntoQel) {
    for (const ProbeBuild& build : {kEdit, kRun}) {
        roots[0] = load(build.name);
        Value answer{};
        EXPECT_EQ(
            runIn(build.name,
                  [&] { answer = qel::fqSend(machine, build.callTwice, roots[0], {qel::makeInteger(21)}); }),
            0);
        EXPECT_EQ(answer, qel::makeInteger(42)) << build.name;
        // A wrong argument raises inside the plug-in and reaches the caller.
        EXPECT_EQ(runIn(build.name, [&] { qel::fqSend(machine, build.callTwice, roots[0], {gqTrue}); }),
                  qel::kRuntimeFailure);
    }
}

TEST_F(ProbePlugin, AHandleTheHostRegisteredResolvesInThePlugin) {
    ProbeObject object{1234};
    uint32_t id = 0;
    ASSERT_EQ(run([&] { id = fqRegisterHandle(machine, kProbeHandleKind, &object); }), 0);
    Value handle = qel::makeValue(qel::kTagHandle, id);
    for (const ProbeBuild& build : {kEdit, kRun}) {
        roots[0] = load(build.name);
        Value answer{};
        EXPECT_EQ(
            runIn(build.name, [&] { answer = qel::fqSend(machine, build.handleValue, roots[0], {handle}); }),
            0);
        EXPECT_EQ(answer, qel::makeInteger(1234)) << build.name;
    }
    // Once released, the same id is refused in the plug-in too.
    EXPECT_EQ(run([&] { fqReleaseHandle(machine, id, kProbeHandleKind); }), 0);
    EXPECT_EQ(runIn(kRun.name, [&] { qel::fqSend(machine, kRun.handleValue, roots[0], {handle}); }),
              qel::kRuntimeFailure);
}

TEST_F(ProbePlugin, OnlyTheAuthoringBuildHasTheAuthoringNative) {
    roots[0] = load(kEdit.name);
    roots[1] = load(kRun.name);
    Value answer{};
    EXPECT_EQ(runIn(kEdit.name,
                    [&] { answer = qel::fqSend(machine, qel_module_EditProbe::Q_AUTHORINGONLY, roots[0]); }),
              0);
    EXPECT_EQ(answer, gqTrue);
    // The playback build's object does not understand the message at all.
    EXPECT_EQ(
        runIn(kEdit.name, [&] { qel::fqSend(machine, qel_module_EditProbe::Q_AUTHORINGONLY, roots[1]); }),
        qel::kRuntimeFailure);
}

// The playback build imports the host module and reaches its classes.
TEST_F(ProbePlugin, PlaybackBuildUsesTheHostModulesClasses) {
    roots[0] = load(kRun.name);
    clock.AdvanceTicks(77);
    Value answer{};
    EXPECT_EQ(
        runIn(kRun.name, [&] { answer = qel::fqSend(machine, qel_module_RunProbe::Q_HOSTTICKS, roots[0]); }),
        0);
    EXPECT_EQ(answer, qel::makeInteger(77));
}

// The shared BOOLEAN readers as a plug-in's native uses them: any payload but 0 is true,
// or only true's own payload is (BooleanTruth::exactlyOne), or the payload passes as it is
// (the sound engine keeps its Booleans in the low 16 bits). A BOOLEAN that qel makes has
// payload 0 or 1; a native may hand back others, which is where the readings part.
TEST_F(ProbePlugin, BooleanReadingsPartOnPayloadsOtherThanZeroAndOne) {
    struct Case {
        uint32_t payload;
        int32_t expected; // 1: non-zero reading, 2: exactly-one reading, 4 x payload
    };
    const Case cases[] = {{0, 0}, {1, 1 + 2 + 4}, {2, 1 + 8}, {0x10000, 1 + 4 * 0x10000}};
    roots[0] = load(kRun.name);
    for (const Case& c : cases) {
        Value answer{};
        EXPECT_EQ(runIn(kRun.name,
                        [&] {
                            answer = qel::fqSend(machine, kRun.readFlag, roots[0],
                                                 {qel::makeValue(qel::kTagBoolean, c.payload)});
                        }),
                  0);
        EXPECT_EQ(answer, qel::makeInteger(c.expected)) << c.payload;
    }
    // Another tag raises in every reading.
    EXPECT_EQ(runIn(kRun.name, [&] { qel::fqSend(machine, kRun.readFlag, roots[0], {qel::makeInteger(1)}); }),
              qel::kRuntimeFailure);
}

} // namespace
