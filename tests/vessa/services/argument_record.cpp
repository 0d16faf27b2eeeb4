// A tiny program the launch tests have the Finder start as an application: writes the
// count of its arguments, then each followed by a NUL byte, to the file named by the
// environment variable OSTREL_ARGUMENT_RECORD. The file appears whole (written beside it,
// then renamed), so a test that sees it reads all of it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* record = std::getenv("OSTREL_ARGUMENT_RECORD");
    if (record == nullptr) return 2;
    const std::string partial = std::string(record) + ".part";
    std::FILE* output = std::fopen(partial.c_str(), "wb");
    if (output == nullptr) return 3;
    std::fprintf(output, "%d\n", argc - 1);
    for (int index = 1; index < argc; ++index) {
        std::fputs(argv[index], output);
        std::fputc('\0', output);
    }
    if (std::fclose(output) != 0) return 4;
    return std::rename(partial.c_str(), record) == 0 ? 0 : 5;
}
