// Feeds arbitrary bytes to fqParseModule as a memory source, as LoadFileBuffer does.
// Errors are reported and raised as kReportedErrors; nothing else may happen.
//
// One kernel and one module serve every input: after each parse the parser is deleted,
// and once the parses' garbage passes a quarter megabyte the kernel collector gives it
// back (a collection walks every dictionary bucket, so collecting after every input would
// cost more than the parse).

#include <cstdint>
#include <cstdlib>

#include "model/kernel_record_internal.h"
#include "programs/machines_internal.h"
#include "qel/memory.h"
#include "qel/parser.h"
#include "qel/qel.h"
#include "qel/records.h"
#include "qel/reports.h"

using namespace qel;

namespace {

constexpr uint64_t kGarbageBeforeCollecting = 256 * 1024;

// The kernel and the writer machine every input parses on, made on first use.
Machine* writerMachine() {
    static Machine* machine = [] {
        // A small first block: under AddressSanitizer every allocation re-poisons the free
        // rest of its block, so the time per input grows with the block size.
        if (fqCreateBlock(1 << 20) != 0) std::abort();
        fqInitializeKernel(64 * 1024, 16 * 1024, 64 * 1024);
        Machine* made = createMachineRecord(64 * sizeof(Value));
        gqKernel->mainMachine = made;
        setKernelWriterHolder(made);
        fqLockChunk(made);
        return made;
    }();
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Machine* machine = writerMachine();
    fqResetReportedErrors();
    // Odd first bytes turn the debug blocks on, so both sides of option blocks are run.
    gqKernel->debug = size > 0 && (data[0] & 1) != 0;
    AntlrBuffer buffer{data, data, data + size};
    static ModuleRecord* module = fqCreateModule("fuzz");
    static uint64_t kept = [] {
        fqCollectBlocks();
        return gqChunkMark;
    }();
    ParserRecord* parser = fqCreateParser();
    fqProtect(
        machine, [&] { fqParseModule(module, parser, "fuzz.q", &buffer); }, [](int32_t) {});
    fqDeleteParser(parser);
    if (gqChunkMark > kept + kGarbageBeforeCollecting) fqCollectBlocks();
    return 0;
}
