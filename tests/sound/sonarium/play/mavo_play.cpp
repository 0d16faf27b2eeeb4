// mavo_play: a test program that plays one sound through the Mavo_ interface and logs
// what the engine reports, for end-to-end checks by hand or by script.
//
//   mavo_play [--loop] [--option N] PATH        a local file
//   mavo_play [--loop] [--option N] --url URL   a URL through the data handler
//   mavo_play --range OFFSET LENGTH PATH        bytes OFFSET.. of an open file
//
// Every callback is printed as a line ("begun", "underflow 3", "error -43 PATH"...), and
// every 100 ms an "info" line with the input's state and buffer figures. The sound goes
// where SDL sends it (SDL_AUDIODRIVER=disk writes SDL_DISKAUDIOFILE). Exit status: 0 when
// the sound finished, 1 after an error callback, 2 for bad arguments, 3 after 120 s.
#include <sonarium/mavo.h>

#include <toolbox/file_param_blocks.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Run {
    bool finished = false;
    bool failed = false;
};

void Line(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void Begun(void*) {
    Line("begun");
}
void Underflow(void*, Mavo_Long count) {
    Line("underflow " + std::to_string(count));
}
void Looped(void*) {
    Line("looped");
}
void Finished(void* context, Mavo_Long) {
    Line("finished");
    static_cast<Run*>(context)->finished = true;
}
void Error(void* context, Mavo_Long error, char* url) {
    Line("error " + std::to_string(error) + " " + url);
    static_cast<Run*>(context)->failed = true;
}
void StreamOpen(void*, char* url) {
    Line(std::string("streamOpen ") + url);
}
void StreamReady(void*) {
    Line("streamReady");
}
void StreamDone(void*) {
    Line("streamDone");
}

std::string InfoText(Mavo_SoundChannel channel, Mavo_InfoRequestType request) {
    Mavo_InfoValueType type = 0;
    Mavo_Short s = 0;
    Mavo_Long l = 0;
    long long w = 0;
    char text[1024] = {};
    Mavo_Info(channel, request, &type, &s, &l, &w, text);
    return type == Mavo_InfoText ? std::string(text) : std::to_string(type == Mavo_InfoShort ? s : l);
}

void LogInfo(Mavo_SoundChannel channel) {
    Mavo_Long time = 0;
    Mavo_GetTime(channel, &time, 1000);
    Line("info status=\"" + InfoText(channel, 18) + "\" time=" + std::to_string(time) + " read=" +
         InfoText(channel, 19) + " buffers=" + InfoText(channel, 24) + " memory=" + InfoText(channel, 28) +
         " most=" + InfoText(channel, 29) + " typical=" + InfoText(channel, 23));
}

int Usage() {
    std::fprintf(stderr,
                 "usage: mavo_play [--loop] [--option N] (PATH | --url URL | --range OFFSET LENGTH PATH)\n");
    return 2;
}

// Opens a file's data fork for reading; 0 on failure.
FSIORefNum OpenFork(const char* path) {
    FSRef ref{};
    HFSUniStr255 name;
    FSIORefNum refNum = 0;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr) return 0;
    if (FSGetDataForkName(&name) != noErr) return 0;
    if (FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &refNum) != noErr) return 0;
    return refNum;
}

} // namespace

int main(int argc, char** argv) {
    bool loop = false, url = false, range = false;
    long option = 0, offset = 0, length = 0;
    int index = 1;
    for (; index < argc && std::strncmp(argv[index], "--", 2) == 0; ++index) {
        const std::string flag = argv[index];
        if (flag == "--loop") {
            loop = true;
        } else if (flag == "--option" && index + 1 < argc) {
            option = std::strtol(argv[++index], nullptr, 10);
        } else if (flag == "--url") {
            url = true;
        } else if (flag == "--range" && index + 2 < argc) {
            range = true;
            offset = std::strtol(argv[++index], nullptr, 10);
            length = std::strtol(argv[++index], nullptr, 10);
        } else {
            return Usage();
        }
    }
    if (index + 1 != argc || (url && range)) return Usage();
    std::string source = argv[index];

    if (const Mavo_Long result = Mavo_InitializeModule(); result != 0) {
        Line("start failed " + std::to_string(result));
        return 1;
    }
    Run run;
    Mavo_SoundChannel channel = 0;
    Mavo_NewSoundChannel(&channel);
    Mavo_SetYourContext(channel, &run);
    Mavo_SetCallBackFunctions(channel, &Begun, &Underflow, &Looped, &Finished, &Error, &StreamOpen,
                              &StreamReady, &StreamDone, nullptr, nullptr, nullptr);
    Mavo_SetStreamingValues(channel, option, 65536, 3, 32768, 2);
    Mavo_SetLooping(channel, loop ? 1 : 0);
    FSIORefNum refNum = 0;
    if (range) {
        refNum = OpenFork(source.c_str());
        if (refNum == 0) {
            Line("cannot open " + source);
            return 1;
        }
        Mavo_PushMediaDB(channel, refNum, offset, length, 0);
    } else {
        Mavo_PushURL(channel, source.data(), url ? 0 : 1, 0, nullptr);
    }
    Mavo_Start(channel);

    const auto start = std::chrono::steady_clock::now();
    auto nextInfo = start;
    int status = 3;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        Mavo_DoIdle(channel);
        if (std::chrono::steady_clock::now() >= nextInfo) {
            LogInfo(channel);
            nextInfo += std::chrono::milliseconds(100);
        }
        if (run.failed || run.finished) {
            status = run.failed ? 1 : 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    LogInfo(channel);
    Mavo_DeleteSoundChannel(channel);
    Mavo_TerminateModule();
    if (refNum != 0) FSClose(refNum);
    return status;
}
