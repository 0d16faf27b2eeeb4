// VOTE of oTextOpener: claims files that begin like an RTF or HTML document.
#include <toolbox/owned.h>

#include <cstdio>
#include <memory>

#include "buffers/byte_ranges.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using qel::Machine;

// Room for a path and its NUL.
constexpr int32_t kPathSize = 1024;
// The bytes a vote reads, and the weight of text among the openers.
constexpr size_t kSniffedBytes = 5;
constexpr int32_t kTextWeight = 2;

// True when parser's SNIFF claims the bytes behind pointer.
bool sniffs(Machine* machine, uint16_t parser, qel::Value pointer) {
    qel::fqSendFor(machine, qel::kTagBoolean, Q_SNIFF, qel::fqFetch(machine, parser),
                   {pointer, qel::makeInteger(static_cast<int32_t>(kSniffedBytes))});
    return machine->accumulator.payload != 0;
}

} // namespace

// VOTE(path): 2 when the file's first bytes look like RTF or HTML, else 0 (also for a
// missing, unreadable or short file). The file is closed on every path.
QEL_NATIVE(oTextOpenerVote) {
    char path[kPathSize];
    machine->accumulator = *scribl::argumentSlot(machine, 1);
    fqToCString(machine, path, kPathSize);
    int32_t vote = 0;
    OwnedFile file(std::fopen(path, "rb"));
    unsigned char head[kSniffedBytes];
    if (file != nullptr && std::fread(head, 1, sizeof head, file.get()) == sizeof head) {
        scribl::withPointerTo(machine, head, sizeof head, [&](qel::Value pointer) {
            if (sniffs(machine, Q_ORTFPARSER, pointer) || sniffs(machine, Q_OHTMLPARSER, pointer))
                vote = kTextWeight;
        });
    }
    qel::fqAnswer(machine, qel::makeInteger(vote));
}
