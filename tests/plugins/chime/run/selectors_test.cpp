// The natives dispatcher: the build's number of natives, and the selectors of the natives
// that take no argument each reaching its own engine call.
#include <dlfcn.h>

#include "chime_support.h"

namespace {

using namespace chime_test;

// Calls the plug-in's exported dispatcher directly by selector number, bypassing the message
// lookup that the other tests go through. The recorder's log then shows which native each number
// reached. The selectors share one open channel, so their order in the table matters.
class SoundSelectors : public ChimeTest {};

TEST_F(SoundSelectors, TheDispatcherOrdersTheNatives) {
#if OSTREL_EDITOR
    const std::string folder = OSTREL_EDITOR_MODULES;
    const uint32_t natives = 30; // the opener's Register and Vote last
#else
    const std::string folder = OSTREL_PLAYER_MODULES;
    // The editor build's two extra natives follow these 28, so the selector numbers used below
    // hold in both builds.
    const uint32_t natives = 28;
#endif
    const std::string library = folder + "/" + kChime + ".bundle/Contents/Linux/" + kChime + ".so";
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so the symbols come from
    // the copy the harness is running and a null handle means it never loaded it.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Dispatcher = void (*)(uint16_t, qel::Machine*);
    auto dispatcher = reinterpret_cast<Dispatcher>(dlsym(handle, (std::string(kChime) + "Main").c_str()));
    auto count = static_cast<const uint32_t*>(dlsym(handle, (std::string(kChime) + "NativeCount").c_str()));
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*count, natives);

    Recorder& engine = record();
    ASSERT_EQ(send(ch::Q_OPENSOUNDDATA), 0);
    // Selector 3 deletes the channel and 2 shuts the engine down, so they must stay last.
    // Selectors 16 and 17 differ only in the time scale passed, 600 against 1000, as 20 and 19 do,
    // so swapping either pair would fail.
    const std::pair<uint16_t, const char*> cases[] = {{9, "SetOpenOptions 0 1 0"},
                                                      {10, "SetStreamingValues 0 65536 3 32768 0"},
                                                      {11, "GetVolume"},
                                                      {12, "GetVolume"},
                                                      {16, "GetDuration 600"},
                                                      {17, "GetDuration 1000"},
                                                      {19, "GetTime 1000"},
                                                      {20, "GetTime 600"},
                                                      {21, "DoIdle"},
                                                      {3, "DeleteSoundChannel 41"},
                                                      {2, "TerminateModule"}};
    for (auto [selector, call] : cases) {
        engine.calls.clear();
        EXPECT_EQ(runIn(kChime,
                        [&] {
                            // No message send sets up the receiver here, so the element is put in
                            // the self slot by hand.
                            machine->frame->slots[qel::kSlotSelf] = roots[0];
                            dispatcher(selector, machine);
                        }),
                  0)
            << selector;
        EXPECT_EQ(engine.engineCalls(), std::vector<std::string>{call}) << selector;
    }
    Value answer{};
    EXPECT_EQ(runIn(kChime,
                    [&] {
                        // Selector 18 runs after the channel is gone, and its answer is read
                        // straight from the accumulator.
                        dispatcher(18, machine);
                        answer = machine->accumulator;
                    }),
              0);
    EXPECT_TRUE(answer == integer(1000));
}

} // namespace
