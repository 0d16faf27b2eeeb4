// The sound element tests' recording engine, event log and fixture (chime_support.h).
#include "chime_support.h"

#include <toolbox/gworld.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host_stub.h"
#include "qel/native.h"
#include "qel/objects.h"

namespace chime_test {

// One Recorder serves the whole program: the engine functions below write to it and the tests read
// it. It is built on first use, and reset() assigns into the same object, so a pointer kept by a
// fixture stays valid across a reset.
Recorder& recorder() {
    static Recorder shared;
    return shared;
}

std::vector<std::vector<std::string>>& eventLog() {
    static std::vector<std::vector<std::string>> log;
    return log;
}

// The NOTE native looks a message up here by its name. SetUp clears the map, so an answer that
// makes one test's element raise or close does not reach the next test.
std::map<std::string, Value>& replies() {
    static std::map<std::string, Value> answers;
    return answers;
}

std::vector<std::string> Recorder::engineCalls() const {
    std::vector<std::string> kept;
    // rfind with start 0 can match at the front alone, so this is a prefix test: "SetYourContext
    // machine" is dropped whatever follows the name, while "SetVolume 84 84" is kept.
    for (const std::string& call : calls)
        if (call.rfind("GetYourContext", 0) != 0 && call.rfind("SetYourContext", 0) != 0)
            kept.push_back(call);
    return kept;
}

namespace {

// Logs a call, runs the test's hook for it, and answers the result set for it.
Mavo_Long Note(const std::string& name, const std::string& arguments = "") {
    Recorder& r = recorder();
    r.calls.push_back(arguments.empty() ? name : name + " " + arguments);
    // The call is logged before its hook runs, so calls the hook causes appear after it. The
    // result is looked up afterwards, which lets a hook still choose the answer of the call it
    // runs in. A hook must not reset the recorder or replace its own entry, since that destroys
    // the function being executed.
    if (auto hook = r.during.find(name); hook != r.during.end() && hook->second) hook->second();
    auto result = r.results.find(name);
    return result == r.results.end() ? 0 : result->second;
}

// The fold appends the numbers from left to right with a blank before all but the first: Join(2,
// 2222, 5) gives "2 2222 5".
template <typename... Numbers> std::string Join(Numbers... numbers) {
    std::string text;
    ((text += (text.empty() ? "" : " ") + std::to_string(numbers)), ...);
    return text;
}

Mavo_Long InitializeModule() {
    return Note("InitializeModule");
}
Mavo_Long TerminateModule() {
    return Note("TerminateModule");
}
// The number is handed out before the result is looked up, so a call told to fail uses one up too:
// after a reset a failing first call takes 41 and the next channel is 42.
Mavo_Long NewSoundChannel(Mavo_SoundChannel* channel) {
    *channel = recorder().nextChannel++;
    return Note("NewSoundChannel");
}
// Keeps the procedures where a hook or a test can call them. There is one set for the whole
// recorder, so a second channel's procedures replace the first's.
Mavo_Long SetCallBackFunctions(Mavo_SoundChannel, Mavo_BegunProc begun, Mavo_UnderflowProc underflow,
                               Mavo_LoopedProc looped, Mavo_FinishedProc finished, Mavo_ErrorProc error,
                               Mavo_StreamOpenProc streamOpen, Mavo_StreamReadyProc streamReady,
                               Mavo_StreamDoneProc streamDone, Mavo_TimeClockProc timeClock,
                               Mavo_FadeBegunProc fadeBegun, Mavo_FadeFinishedProc fadeFinished) {
    Recorder& r = recorder();
    r.begun = begun, r.underflow = underflow, r.looped = looped, r.finished = finished, r.error = error;
    r.streamOpen = streamOpen, r.streamReady = streamReady, r.streamDone = streamDone,
    r.timeClock = timeClock;
    r.fadeBegun = fadeBegun, r.fadeFinished = fadeFinished;
    return Note("SetCallBackFunctions");
}
Mavo_Long SetStreamingValues(Mavo_SoundChannel, Mavo_StreamOption option, std::uint32_t size,
                             std::uint32_t count, std::uint32_t first, std::uint32_t atLeast) {
    return Note("SetStreamingValues", Join(option, size, count, first, atLeast));
}
Mavo_Long SetOpenOptions(Mavo_SoundChannel, Mavo_Short open, Mavo_Short release, Mavo_Short fill) {
    return Note("SetOpenOptions", Join(open, release, fill));
}
Mavo_Long SetLooping(Mavo_SoundChannel, Mavo_Short looping) {
    return Note("SetLooping", Join(looping));
}
Mavo_Long GetYourContext(Mavo_SoundChannel, void** context) {
    *context = recorder().context;
    return Note("GetYourContext");
}
// Logs a word instead of the address, which differs from run to run. "other" covers whatever else
// a test put there, so a test that must know the exact pointer compares recorder().context.
Mavo_Long SetYourContext(Mavo_SoundChannel, void* context) {
    recorder().context = context;
    return Note("SetYourContext", context == fqMainContext() ? "machine"
                                  : context == nullptr       ? "null"
                                                             : "other");
}
Mavo_Long DeleteSoundChannel(Mavo_SoundChannel channel) {
    return Note("DeleteSoundChannel", Join(channel));
}
// The null check is needed because a std::string cannot be built from a null pointer, and a purge
// can arrive here without a URL.
Mavo_Long RemoveURL(Mavo_SoundChannel, Mavo_RemoveQueueOption option, char* url) {
    return Note("RemoveURL", Join(option) + " " + (url != nullptr ? std::string(url) : "null"));
}
// Fills the type, short, long and text outputs whatever the type says, so a native that picks the
// wrong one gives a visibly wrong answer. The long long output is left untouched.
Mavo_Long Info(Mavo_SoundChannel, Mavo_InfoRequestType request, Mavo_InfoValueType* type,
               Mavo_Short* shortValue, Mavo_Long* longValue, long long*, char* text) {
    Recorder& r = recorder();
    *type = r.infoType;
    *shortValue = r.infoShort;
    *longValue = r.infoLong;
    // The caller's buffer must hold 1024 bytes: up to 1023 characters and a terminator. copy()
    // writes no terminator, so the next line sets it, at index 13 for "Doing Nothing".
    r.infoText.copy(text, 1023);
    text[std::min<std::size_t>(r.infoText.size(), 1023)] = '\0';
    return Note("Info", Join(request));
}
// The scale is logged but not applied: the time a test sets comes back unchanged, and GetTime
// answers the same value.
Mavo_Long GetDuration(Mavo_SoundChannel, Mavo_Long* duration, std::uint32_t scale) {
    *duration = recorder().time;
    return Note("GetDuration", Join(scale));
}
Mavo_Long GetTime(Mavo_SoundChannel, Mavo_Long* time, std::uint32_t scale) {
    *time = recorder().time;
    return Note("GetTime", Join(scale));
}
Mavo_Long GetVolume(Mavo_SoundChannel, Mavo_Short* left, Mavo_Short* right) {
    *left = recorder().left;
    *right = recorder().right;
    return Note("GetVolume");
}
// The sides are kept as the engine's own numbers, so GetVolume returns what was set, even when
// this call is told to fail.
Mavo_Long SetVolume(Mavo_SoundChannel, Mavo_Short left, Mavo_Short right) {
    recorder().left = left;
    recorder().right = right;
    return Note("SetVolume", Join(left, right));
}
Mavo_Long SetRate(Mavo_SoundChannel, Mavo_Fixed rate) {
    return Note("SetRate", Join(rate));
}
Mavo_Long Start(Mavo_SoundChannel) {
    return Note("Start");
}
Mavo_Long Stop(Mavo_SoundChannel) {
    return Note("Stop");
}
Mavo_Long Pause(Mavo_SoundChannel, Mavo_Short pause) {
    return Note("Pause", Join(pause));
}
Mavo_Long GoBy(Mavo_SoundChannel, Mavo_Long delta, Mavo_Long scale) {
    return Note("GoBy", Join(delta, scale));
}
Mavo_Long GoTo(Mavo_SoundChannel, Mavo_Long time, Mavo_Long scale) {
    return Note("GoTo", Join(time, scale));
}
Mavo_Long Mixing(Mavo_SoundChannel, Mavo_Short a, Mavo_Short b, Mavo_Short c) {
    return Note("Mixing", Join(a, b, c));
}
Mavo_Long RunTo(Mavo_SoundChannel, Mavo_Long time, Mavo_Long scale) {
    return Note("RunTo", Join(time, scale));
}
Mavo_Long FadeTo(Mavo_SoundChannel, Mavo_Long a, Mavo_Long b, Mavo_Short c, Mavo_Short d) {
    return Note("FadeTo", Join(a, b, c, d));
}
// The URL must not be null here, unlike in RemoveURL. The port is logged as a word because its
// address differs between runs.
Mavo_Long PushURL(Mavo_SoundChannel, char* url, Mavo_Short isLocalFile, Mavo_ScheduleOption schedule,
                  GrafPort* port) {
    return Note("PushURL",
                std::string(url) + " " + Join(isLocalFile, schedule) + (port != nullptr ? " port" : " null"));
}
Mavo_Long PushMediaDB(Mavo_SoundChannel, Mavo_Long refNum, Mavo_Long offset, Mavo_Long length,
                      Mavo_ScheduleOption schedule) {
    return Note("PushMediaDB", Join(refNum, offset, length, schedule));
}
Mavo_Long DoIdle(Mavo_SoundChannel) {
    return Note("DoIdle");
}

// The entries are matched by position, so they must follow the order of SoundEngine's members.
// Some neighbours share a signature, such as GetDuration and GetTime or GoBy and GoTo; swapping
// those would still compile and log the wrong names.
const chime::SoundEngine kRecordingEngine{&InitializeModule,
                                          &TerminateModule,
                                          &NewSoundChannel,
                                          &SetCallBackFunctions,
                                          &SetStreamingValues,
                                          &SetOpenOptions,
                                          &SetLooping,
                                          &GetYourContext,
                                          &SetYourContext,
                                          &DeleteSoundChannel,
                                          &RemoveURL,
                                          &Info,
                                          &GetDuration,
                                          &GetTime,
                                          &GetVolume,
                                          &SetVolume,
                                          &SetRate,
                                          &Start,
                                          &Stop,
                                          &Pause,
                                          &GoBy,
                                          &GoTo,
                                          &Mixing,
                                          &RunTo,
                                          &FadeTo,
                                          &PushURL,
                                          &PushMediaDB,
                                          &DoIdle};

// An argument of a logged message as text.
std::string ArgumentText(Value value) {
    switch (value.tag) {
    case qel::kTagNone:
        return "none";
    case qel::kTagInteger:
        return std::to_string(qel::integerOf(value));
    case qel::kTagBoolean:
        return value.payload != 0 ? "true" : "false";
    case qel::kTagType:
        return "type:" + std::to_string(value.payload);
    default:
        break;
    }
    // Heap objects that hold values are not read as text and end as "?". The quotes keep a STRING
    // "12" apart from the INTEGER 12 in the log.
    if (qel::isHeapObject(value) && !qel::headerOf(value)->holdsValues)
        return "\"" + std::string(qel::dataOf(qel::headerOf(value))) + "\"";
    return "?";
}

// The refining class the tests' elements are made of, for the build this harness loads.
std::string ScriptPath() {
    // The lambda runs on the first call, so the script is written once per process and later tests
    // reuse the path. The process id in the file name keeps test programs running side by side
    // from overwriting each other's script.
    static const std::string path = [] {
#ifdef OSTREL_EDITOR
        const std::string host = "EditVessa";
#else
        const std::string host = "RunVessa";
#endif
        const std::string log = host + "!oSoundEventLog.NOTE";
        // Each handler passes its own name first, and that becomes the key into replies(). The
        // spelling in the script counts: POSTEVENT logs as "PostEvent", so that is the key to set.
        // The answers to SoundErrorEvent and TimeChanged are not used.
        const std::string script = "module ChimeTestScript: 0;\n"
                                   "class cLoggedSound is " +
                                   std::string(kChime) +
                                   "!cTavimo; has\n"
                                   "    PostSoundEvent(option, ...) use code; do\n"
                                   "        code := " +
                                   log +
                                   "(\"PostSoundEvent\", option, ...);\n"
                                   "        if code <> void then KERNEL.Signal(code); end;\n"
                                   "    end;\n"
                                   "    SoundErrorEvent(code, url) do " +
                                   log +
                                   "(\"SoundErrorEvent\", code, url); end;\n"
                                   "    POSTEVENT(event, ...) do\n"
                                   "        if " +
                                   log +
                                   "(\"PostEvent\", event, ...) <> void then self.CloseSoundData(); end;\n"
                                   "    end;\n"
                                   "    TimeChanged(time) do " +
                                   log +
                                   "(\"TimeChanged\", time); end;\n"
                                   "end;\n";
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("ChimeTestScript-" + std::to_string(getpid()) + ".q");
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before anything loads it.
        std::ofstream(file) << script;
        return file.string();
    }();
    return path;
}

} // namespace
} // namespace chime_test

// The engine the plug-in's natives call in a test build: the recorder while it is active.
extern "C" __attribute__((visibility("default"))) const chime::SoundEngine* ostrelSoundEngine() {
    // C linkage and default visibility let the plug-in find this function by its plain name.
    return chime_test::recorder().active ? &chime_test::kRecordingEngine : nullptr;
}

// Notes the message name (argument 1) and the other arguments.
QEL_NATIVE(oSoundEventLogNote) {
    const int32_t count = qel::integerOf(machine->frame->slots[qel::kSlotCount]);
    std::vector<std::string> entry;
    for (int32_t index = 0; index < count; ++index) {
        std::string text = chime_test::ArgumentText(machine->frame->slots[qel::kSlotFirstArgument + index]);
        // The name arrives quoted by ArgumentText and loses its quotes here, so the log and the
        // replies() key read TimeChanged; later strings keep theirs. The size check keeps a
        // one-character "?" from underflowing the length.
        if (index == 0 && text.size() >= 2) text = text.substr(1, text.size() - 2);
        entry.push_back(text);
    }
    chime_test::eventLog().push_back(entry);
    // A call without arguments has no name to look up and is answered void. The entry is already
    // logged by now, so a message whose handler then raises or closes still shows in the log.
    const auto reply = entry.empty() ? chime_test::replies().end() : chime_test::replies().find(entry[0]);
    qel::fqAnswer(machine, reply == chime_test::replies().end() ? gqVoid : reply->second);
}

namespace chime_test {

// Gives the roots their fixed uses: 0 is the element, 1 its stage, 2 and 3 are scratch for text()
// and statusCode(), and 7 keeps what loadPlugin returned. The recorder is left inactive, so a test
// that wants it calls record() afterwards.
void ChimeTest::SetUp() {
    NativeTest::SetUp();
    recorder().reset();
    eventLog().clear();
    replies().clear();
    roots[7] = loadPlugin(kChime);
    const Rect bounds{0, 0, 8, 8};
    ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
    ASSERT_EQ(run([&] {
                  // The stage gets the number of a registered handle instead of the world's
                  // address; TearDown needs the same number to release it.
                  worldId = fqRegisterHandle(machine, vessa::kGraphicsWorldKind, world);
                  roots[1] = qel::fqCreate(machine, Q_CRUNTIME);
                  qel::fqPutField(machine, roots[1], Q_QTOFFSCREEN,
                                  qel::makeValue(qel::kTagPointer, worldId));
                  qel::fqPutField(machine, roots[1], Q_RUNNING, qel::makeBoolean(true));
                  roots[0] = newScripted(ScriptPath(), "ChimeTestScript!cLoggedSound", &roots[2]);
                  roots[2] = roots[3] = gqVoid;
              }),
              0);
    // Tests rely on these starting values in their expected calls: the buffer fields show up as
    // "65536 3 32768 0" and moves use the scale 600. Changing one here changes those strings.
    const std::pair<uint16_t, Value> fields[] = {
        {ch::Q_STREAMINGOPTION, integer(0)}, {ch::Q_FIRSTBUFFERSIZE, integer(32768)},
        {ch::Q_NUMBEROFBUFFERS, integer(3)}, {ch::Q_BUFFERSSIZE, integer(65536)},
        {ch::Q_BUFFERATLEAST, integer(0)},   {ch::Q_OPENATSTART, boolean(false)},
        {ch::Q_CLOSEATSTOP, boolean(true)},  {ch::Q_FILLALLBUFFERS, boolean(false)},
        {ch::Q_LOOPING, boolean(false)},     {ch::Q_TIMESCALE, integer(600)},
        {ch::Q_RATE, integer(100)}};
    for (auto [id, value] : fields)
        setField(id, value);
    setField(ch::Q_RUNTIME, roots[1]);
}

void ChimeTest::TearDown() {
    // The close runs before the recorder is switched off, so it is logged like the test's own
    // calls. A SOUNDDATA that is not a pointer means there is no channel to close.
    if (field(ch::Q_SOUNDDATA).tag == qel::kTagPointer) send(ch::Q_CLOSESOUNDDATA);
    EXPECT_EQ(
        runIn(kChime,
              [&] { qel::fqSend(machine, ch::Q_TERMINATE, qel::fqFetch(machine, ch::Q_OSOUNDMODULE)); }),
        0);
    // Has to follow TERMINATE: switched off earlier, ostrelSoundEngine would already answer null
    // while the module ends.
    recorder().active = false;
    // The number is released before the world is disposed, so it does not stand for a world that
    // is gone.
    run([&] { fqReleaseHandle(machine, worldId, vessa::kGraphicsWorldKind); });
    DisposeGWorld(world);
    for (int index = 0; index < kRoots; ++index)
        roots[index] = gqVoid;
    NativeTest::TearDown();
}

Recorder& ChimeTest::record() {
    recorder().reset();
    // reset() turns the flag off as well, so it has to be set after it.
    recorder().active = true;
    return recorder();
}

// *answer is written after a raise too, so a caller should look at the code first.
int32_t ChimeTest::send(uint16_t id, std::initializer_list<Value> arguments, Value* answer) {
    Value result{};
    const int32_t code = runIn(kChime, [&] { result = qel::fqSend(machine, id, roots[0], arguments); });
    if (answer != nullptr) *answer = result;
    return code;
}

Value ChimeTest::ask(uint16_t id, std::initializer_list<Value> arguments) {
    Value answer{};
    EXPECT_EQ(send(id, arguments, &answer), 0);
    return answer;
}

Value ChimeTest::field(uint16_t id) {
    Value value{};
    EXPECT_EQ(runIn(kChime, [&] { value = qel::fqGetField(machine, roots[0], id); }), 0);
    return value;
}

// Writes the field without sending a message, so an open channel does not learn of the change
// until a native reads the field again.
void ChimeTest::setField(uint16_t id, Value value) {
    EXPECT_EQ(runIn(kChime, [&] { qel::fqPutField(machine, roots[0], id, value); }), 0);
}

void ChimeTest::setRunning(bool running) {
    EXPECT_EQ(run([&] { qel::fqPutField(machine, roots[1], Q_RUNNING, qel::makeBoolean(running)); }), 0);
}

// Must build the same text as ArgumentText does for a TYPE, since the log is compared with it.
std::string ChimeTest::typeText(uint16_t classId) {
    Value type{};
    EXPECT_EQ(runIn(kChime, [&] { type = qel::fqFetch(machine, classId); }), 0);
    return "type:" + std::to_string(type.payload);
}

// There is a single slot, so a second call replaces the first STRING.
Value ChimeTest::text(const std::string& content) {
    roots[2] = string(content);
    return roots[2];
}

int32_t ChimeTest::statusCode(Value answer) {
    if (!qel::isHeapObject(answer)) return -1;
    roots[3] = answer;
    Value code{};
    EXPECT_EQ(run([&] { code = qel::fqGetField(machine, roots[3], Q_ERRORNUMBER); }), 0);
    roots[3] = gqVoid;
    // -2 tells a status whose ERRORNUMBER is not an INTEGER from the -1 for no status object.
    return code.tag == qel::kTagInteger ? qel::integerOf(code) : -2;
}

} // namespace chime_test
