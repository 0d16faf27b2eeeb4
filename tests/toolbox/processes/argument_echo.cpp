// A tiny program the launcher tests start: writes to the file named by its first argument
// the count of its other arguments, each of them followed by a NUL byte, and whether it
// started with SIGTERM blocked.
#include <signal.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::FILE* output = std::fopen(argv[1], "wb");
    if (output == nullptr) return 3;
    std::fprintf(output, "%d\n", argc - 2);
    for (int index = 2; index < argc; ++index) {
        std::fputs(argv[index], output);
        std::fputc('\0', output);
    }
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    std::fprintf(output, "sigterm-blocked=%d", sigismember(&blocked, SIGTERM));
    return std::fclose(output) == 0 ? 0 : 4;
}
