// What the sound element plug-in's tests share.
//
// - A recording engine: while `recorder().active`, the plug-in's natives call it instead
//   of Sonarium (the plug-in asks the program's ostrelSoundEngine). It logs each call with
//   its arguments ("SetVolume 84 84"), answers the results a test sets per function, and
//   runs a test's hook inside a call (to fire the callbacks the channel was given).
// - oSoundEventLog: the messages a test element received, their arguments written as text
//   (INTEGER "12", STRING "\"text\"", TYPE "type:<payload>", BOOLEAN "true").
// - ChimeTest: the build this harness loads, an element of a class refining cTavimo that
//   logs PostSoundEvent, SoundErrorEvent, POSTEVENT and TimeChanged. What NOTE answers for
//   a message name is `replies()[name]`: an INTEGER there makes PostSoundEvent raise it,
//   anything there makes POSTEVENT close the channel. The element plays on a stage whose
//   RUNNING the test sets and whose QTOFFSCREEN is a world of the test.
#pragma once

#include <sonarium/mavo.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/sound_engine.h"
#include "native_test.h"

#define QEL_STUB_QUALIFIED
#if OSTREL_EDITOR
#include "EditChime_stub/plugin_stub.h"
#else
#include "RunChime_stub/plugin_stub.h"
#endif
#undef QEL_STUB_QUALIFIED

namespace chime_test {

using qel::Value;
#if OSTREL_EDITOR
namespace ch = qel_module_EditChime;
constexpr const char* kChime = "EditChime";
#else
namespace ch = qel_module_RunChime;
constexpr const char* kChime = "RunChime";
#endif

struct Recorder {
    bool active = false;
    std::vector<std::string> calls;                      // every call, in order
    std::map<std::string, Mavo_Long> results;            // by function name; 0 otherwise
    std::map<std::string, std::function<void()>> during; // run inside the named call
    // What the channel was given.
    Mavo_SoundChannel nextChannel = 41;
    void* context = nullptr;
    Mavo_BegunProc begun = nullptr;
    Mavo_UnderflowProc underflow = nullptr;
    Mavo_LoopedProc looped = nullptr;
    Mavo_FinishedProc finished = nullptr;
    Mavo_ErrorProc error = nullptr;
    Mavo_StreamOpenProc streamOpen = nullptr;
    Mavo_StreamReadyProc streamReady = nullptr;
    Mavo_StreamDoneProc streamDone = nullptr;
    Mavo_TimeClockProc timeClock = nullptr;
    Mavo_FadeBegunProc fadeBegun = nullptr;
    Mavo_FadeFinishedProc fadeFinished = nullptr;
    Mavo_Short left = 0x100, right = 0x100;
    // What Info answers.
    Mavo_InfoValueType infoType = Mavo_InfoLong;
    Mavo_Short infoShort = 0;
    Mavo_Long infoLong = 0;
    std::string infoText;
    Mavo_Long time = 0; // GetTime and GetDuration, in the scale asked for

    void reset() { *this = Recorder{}; }
    // The calls other than the context swaps.
    std::vector<std::string> engineCalls() const;
};
Recorder& recorder();

// The messages test elements received: name and arguments as text, in order.
std::vector<std::vector<std::string>>& eventLog();
// What oSoundEventLog.NOTE answers, by message name (NONE for others).
std::map<std::string, Value>& replies();

class ChimeTest : public harness::NativeTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The recorder for this test, cleared and in use.
    Recorder& record();

    // Sends message id of the build to the element (roots[0]) with the arguments; the
    // code raised (0 for none), the answer in *answer.
    int32_t send(uint16_t id, std::initializer_list<Value> arguments = {}, Value* answer = nullptr);
    // The same, expecting no raise.
    Value ask(uint16_t id, std::initializer_list<Value> arguments = {});
    Value field(uint16_t id);
    void setField(uint16_t id, Value value);
    // The stage's RUNNING.
    void setRunning(bool running);
    // The TYPE value of a class of the build, as eventLog writes it.
    std::string typeText(uint16_t classId);
    // Makes roots[2] a STRING of text (for a send that takes it).
    Value text(const std::string& text);
    // The element's error-status answer's ERRORNUMBER (code) or -1 when answer is none.
    int32_t statusCode(Value answer);

    Value element() const { return roots[0]; }
    uint32_t worldId = 0;
    GWorldPtr world = nullptr;
};

inline Value integer(int32_t n) {
    return qel::makeInteger(n);
}
inline Value boolean(bool b) {
    return qel::makeBoolean(b);
}

} // namespace chime_test
