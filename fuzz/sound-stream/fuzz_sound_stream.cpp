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

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kIdlePasses = 120;
constexpr UInt64 kPassMicroseconds = 40000;

// Waits until the pipe's last writer (the fuzzing process) is gone, however it went (a
// crash, a time-out, a kill), then removes path. Runs in a process of its own.
[[noreturn]] void RemoveWhenWritersEnd(int reader, const char* path) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_IGN); // the fuzzing process's end decides, not its group's signals
    char byte = 0;
    while (read(reader, &byte, 1) != 0 && errno == EINTR) {
    }
    unlink(path);
    _exit(0);
}

// A scratch file for the stream, made once per process, with a watchdog process that
// removes it when this process ends: the pipe's writing end lives only here (it closes on
// exec), so the watchdog reads its end when this process is gone.
const std::string& StreamPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/ostrel-fuzz-stream-XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor < 0) return std::string();
        close(descriptor);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return std::string(pattern);
        const pid_t watchdog = fork();
        if (watchdog == 0) {
            close(ends[1]);
            RemoveWhenWritersEnd(ends[0], pattern);
        }
        close(ends[0]); // the writing end stays open until this process ends
        if (watchdog < 0) close(ends[1]);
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
