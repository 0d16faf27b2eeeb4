// A Mavo_ channel for end-to-end tests: the module started for one test, callbacks that
// log every event with the channel's Info answers of the moment, and polling with
// Mavo_DoIdle in real time until a condition holds.
#pragma once

#include <sonarium/mavo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace mavo_fixture {

// One Mavo_Info answer as a long (short answers widened) or a text.
inline Mavo_Long InfoLong(Mavo_SoundChannel channel, Mavo_InfoRequestType request) {
    Mavo_InfoValueType type = 0;
    Mavo_Short shortValue = 0;
    Mavo_Long longValue = 0;
    long long wide = 0;
    char text[1024] = {};
    Mavo_Info(channel, request, &type, &shortValue, &longValue, &wide, text);
    return type == 0 ? shortValue : longValue;
}

inline std::string InfoText(Mavo_SoundChannel channel, Mavo_InfoRequestType request) {
    Mavo_InfoValueType type = 0;
    Mavo_Short shortValue = 0;
    Mavo_Long longValue = 0;
    long long wide = 0;
    char text[1024] = {};
    Mavo_Info(channel, request, &type, &shortValue, &longValue, &wide, text);
    return text;
}

// A channel whose callbacks log events in order ("begun", "underflow 5", "error -43
// path"...). Hooks, when set, run inside the callback of that name after logging.
class LoggedChannel {
  public:
    LoggedChannel() {
        EXPECT_EQ(Mavo_NewSoundChannel(&channel), 0);
        Mavo_SetYourContext(channel, this);
        Mavo_SetCallBackFunctions(channel, &Begun, &Underflow, &Looped, &Finished, &Error, &StreamOpen,
                                  &StreamReady, &StreamDone, nullptr, &Fade, &Fade);
    }
    ~LoggedChannel() {
        if (!deleted) {
            EXPECT_EQ(Mavo_DeleteSoundChannel(channel), 0);
        }
    }

    Mavo_Long Push(const std::string& path, bool isLocalFile = true) {
        std::string copy = path;
        return Mavo_PushURL(channel, copy.data(), isLocalFile ? 1 : 0, 0, nullptr);
    }

    // Idle passes (real time, 1 ms apart) until done() holds; false after the limit.
    bool IdleUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(Mavo_DoIdle(channel), 0);
            if (deleted) return done();
            if (sample) sample();
        }
        return true;
    }

    bool Logged(const std::string& event) const {
        for (const std::string& entry : log)
            if (entry == event) return true;
        return false;
    }
    long Count(const std::string& event) const {
        long count = 0;
        for (const std::string& entry : log)
            count += entry == event;
        return count;
    }
    bool WaitFor(const std::string& event, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return IdleUntil([&] { return Logged(event); }, limit);
    }
    // The events among names, in logged order.
    std::vector<std::string> Only(const std::vector<std::string>& names) const {
        std::vector<std::string> kept;
        for (const std::string& entry : log)
            for (const std::string& name : names)
                if (entry == name) kept.push_back(entry);
        return kept;
    }

    Mavo_SoundChannel channel = 0;
    bool deleted = false; // set by a hook that deleted the channel
    std::vector<std::string> log;
    std::function<void()> onBegun, onFinished, onStreamOpen, onError, onStreamDone;
    std::function<void()> sample; // after every idle pass

  private:
    static LoggedChannel& Of(void* context) { return *static_cast<LoggedChannel*>(context); }
    static void Note(void* context, const std::string& event, const std::function<void()>& hook) {
        Of(context).log.push_back(event);
        if (hook) hook();
    }
    static void Begun(void* c) { Note(c, "begun", Of(c).onBegun); }
    static void Underflow(void* c, Mavo_Long count) { Note(c, "underflow " + std::to_string(count), {}); }
    static void Looped(void* c) { Note(c, "looped", {}); }
    static void Finished(void* c, Mavo_Long one) {
        EXPECT_EQ(one, 1);
        Note(c, "finished", Of(c).onFinished);
    }
    static void Error(void* c, Mavo_Long error, char* url) {
        Note(c, "error " + std::to_string(error) + " " + url, Of(c).onError);
    }
    static void StreamOpen(void* c, char* url) {
        Of(c).openedURLs.push_back(url);
        Note(c, "streamOpen", Of(c).onStreamOpen);
    }
    static void StreamReady(void* c) { Note(c, "streamReady", {}); }
    static void StreamDone(void* c) { Note(c, "streamDone", Of(c).onStreamDone); }
    static void Fade(void* c) { Note(c, "fade", {}); }

  public:
    std::vector<std::string> openedURLs;
};

// The module for one test.
class Module : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(Mavo_InitializeModule(), 0); }
    void TearDown() override { EXPECT_EQ(Mavo_TerminateModule(), 0); }
};

} // namespace mavo_fixture
