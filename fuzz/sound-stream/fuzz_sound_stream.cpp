// Plays random bytes as a file stream through the Mavo_ interface on the headless output
// (silent, its clock moved by hand) for a bounded number of idle passes. The first byte
// picks the stream option, looping and the open options; the rest is the file. The
// interrupt executor is held and its completions run by hand between passes, so a run
// depends on the input alone; it is let go around engine calls, which may wait for a
// read's completion.
#include <sonarium/mavo.h>

#include <toolbox/clock.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/sound_output.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kIdlePasses = 120;
constexpr UInt64 kPassMicroseconds = 40000;

// A scratch file for the stream, made once per process.
const std::string& StreamPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/ostrel-fuzz-stream-XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor >= 0) close(descriptor);
        return std::string(pattern);
    }();
    return path;
}

bool WriteStream(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(StreamPath().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void RunCompletionsByHand() {
    while (RunHeldInterruptRoutine()) {
    }
}

// An engine call with the executor let go (a call may wait for a read's completion).
template <class Call> void Engine(Call&& call) {
    RunCompletionsByHand();
    ReleaseInterruptExecutor();
    call();
    HoldInterruptExecutor();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ManualClock clock;
    static const bool started = [] {
        SetClockSource(&clock);
        SetSoundOutputKind(SoundOutputKind::headless);
        std::atexit([] { std::remove(StreamPath().c_str()); });
        return Mavo_InitializeModule() == 0;
    }();
    if (!started || size < 1 || !WriteStream(data + 1, size - 1)) return 0;
    const std::uint8_t choice = data[0];

    HoldInterruptExecutor();
    Mavo_SoundChannel channel = 0;
    Engine([&] {
        Mavo_NewSoundChannel(&channel);
        Mavo_SetStreamingValues(channel, choice % 3, 4096 << (choice >> 6), 3, 8192, 1);
        Mavo_SetOpenOptions(channel, (choice >> 2) & 1, 1, (choice >> 3) & 1);
        Mavo_SetLooping(channel, (choice >> 4) & 1);
        std::string path = StreamPath();
        Mavo_PushURL(channel, path.data(), 1, 0, nullptr);
        Mavo_Start(channel);
    });
    for (int pass = 0; pass < kIdlePasses; ++pass) {
        clock.AdvanceMicroseconds(kPassMicroseconds);
        Engine([&] {
            SyncHeadlessSoundOutput();
            Mavo_DoIdle(channel);
        });
    }
    Engine([&] { Mavo_DeleteSoundChannel(channel); });
    ReleaseInterruptExecutor();
    WaitForInterruptExecutorIdle();
    return 0;
}
