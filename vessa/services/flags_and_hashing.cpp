// Flag words (cFlaggable), the hash of the hash tables (cHashTable) and a project's base
// URL (cProject).

#include <string>
#include <string_view>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

// Longest URL SETBASEURL takes, in bytes with its NUL.
constexpr int32_t kURLBufferSize = 1024;

// The bucket of key among size buckets, 1 to size. Every byte counts, as a signed 8-bit
// number (so bytes 0x80 and above subtract), with ASCII capitals taken as small letters;
// h := 2h + c wraps modulo 2^32.
int32_t hashBucket(std::string_view key, int32_t size) {
    uint32_t h = 0;
    for (char byte : key) {
        int8_t c = static_cast<int8_t>(byte);
        if (c >= 'A' && c <= 'Z') c = static_cast<int8_t>(c - 'A' + 'a');
        h = 2 * h + static_cast<uint32_t>(int32_t{c});
    }
    return static_cast<int32_t>((h & 0x7FFFFFFFu) % static_cast<uint32_t>(size)) + 1;
}

} // namespace

// GETFLAG(mask): BOOLEAN, FLAGS and mask is not 0.
QEL_NATIVE(cFlaggableGetFlag) {
    const int32_t mask = vessa::integerArgument(machine, 1);
    const int32_t flags = vessa::integerField(machine, vessa::selfOf(machine), Q_FLAGS);
    vessa::answerBoolean(machine, (flags & mask) != 0);
}

// SETFLAG(mask, on): the bits of mask set in FLAGS when on, cleared otherwise.
QEL_NATIVE(cFlaggableSetFlag) {
    const int32_t mask = vessa::integerArgument(machine, 1);
    const bool on = vessa::booleanArgument(machine, 2);
    const int32_t flags = vessa::integerField(machine, vessa::selfOf(machine), Q_FLAGS);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_FLAGS,
                    qel::makeInteger(on ? flags | mask : flags & ~mask));
}

// HASH(key, size): INTEGER bucket from 1 to size. A size below 1 has no bucket and
// raises kRuntimeFailure instead of dividing by it.
QEL_NATIVE(cHashTableHash) {
    const std::string key = vessa::stringArgument(machine, 1);
    const int32_t size = vessa::integerArgument(machine, 2);
    if (size < 1) fqJump(machine, qel::kRuntimeFailure);
    vessa::answerInteger(machine, hashBucket(key, size));
}

// SETBASEURL(url): BASEURL := the URL up to and including its last "/". A URL without
// "/" raises kReportedErrors and leaves BASEURL as it was.
QEL_NATIVE(cProjectSetBaseURL) {
    char url[kURLBufferSize];
    machine->accumulator = qel::fqArgument(machine, 1, qel::kTagObject);
    const int32_t length = fqToCString(machine, url, kURLBufferSize) - 1;
    const std::string_view text(url, static_cast<std::size_t>(length));
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) fqJump(machine, qel::kReportedErrors);
    fqFromString(machine, url, static_cast<int32_t>(slash + 1));
    qel::fqPutField(machine, vessa::selfOf(machine), Q_BASEURL, machine->accumulator);
}
