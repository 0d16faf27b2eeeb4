// Feeds arbitrary bytes to fqParseModule as a memory source. Errors are reported and
// raised as kReportedErrors; nothing else may happen.

#include <cstdint>

#include "machines_internal.h"
#include "qel/parser.h"
#include "qel/qel.h"

using namespace qel;

// Parses one input in fresh kernel memory and gives the memory back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fqCreateBlock(8 << 20) != 0) return 0;
    Machine* machine = createMachineRecord(64 * sizeof(Value));
    fqLockChunk(machine);
    fqResetReportedErrors();
    AntlrBuffer buffer{data, data, data + size};
    ParserRecord* parser = fqCreateParser();
    fqProtect(
        machine, [&] { fqParseModule(nullptr, parser, "fuzz.q", &buffer); }, [](int32_t) {});
    fqDeleteParser(parser);
    fqUnlockChunk(machine);
    fqDeleteBlocks();
    return 0;
}
