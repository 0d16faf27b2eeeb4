// The system encoding and the script encodings: iconv converters, their per-script
// locks, fallbacks and our own byte mappings.

#include "text/encodings.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "qel/machine.h"
#include "qel/reports.h"
#include "text/encodings_scripts.h"
#include "text/unicode.h"

namespace qel::text {

namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
constexpr uint8_t kUtf8Replacement[] = {0xEF, 0xBF, 0xBD};
constexpr uint8_t kScriptReplacement[] = {'?'};

// Whether script conversions go through iconv. Until initialisation says otherwise they
// do, opening converters on first use. After initialisation the check that they open
// waits for the first script conversion: most runs convert no script text, and opening a
// converter loads a gconv module.
enum class Availability : int { unchecked, converting, copying };
std::atomic<Availability> availability{Availability::converting};
// Held while the first conversion after initialisation makes the check.
std::mutex checkLock;

// The two converters of one script and the lock that keeps them to one thread at a time.
struct ScriptConverters {
    std::mutex lock;
    iconv_t toUtf8 = kClosed;   // guarded by lock
    iconv_t fromUtf8 = kClosed; // guarded by lock

    // Opens both converters unless open; answers 0 or the errno of iconv_open.
    int32_t open(const char* name) {
        if (toUtf8 == kClosed) toUtf8 = iconv_open("UTF-8", name);
        if (toUtf8 == kClosed) return errno;
        if (fromUtf8 == kClosed) fromUtf8 = iconv_open(name, "UTF-8");
        if (fromUtf8 == kClosed) return errno;
        return 0;
    }
    // Closes whatever is open.
    void close() {
        if (toUtf8 != kClosed) iconv_close(toUtf8);
        if (fromUtf8 != kClosed) iconv_close(fromUtf8);
        toUtf8 = kClosed;
        fromUtf8 = kClosed;
    }
    ~ScriptConverters() { close(); }
};

// One entry per row of the script table, in the same order; lives for the process.
ScriptConverters& convertersOf(const ScriptEncoding& row) {
    static std::unique_ptr<ScriptConverters[]> table =
        std::make_unique<ScriptConverters[]>(scriptEncodings().size());
    return table[static_cast<size_t>(&row - scriptEncodings().data())];
}

LegacyStatus succeeded() {
    return LegacyStatus{0};
}
LegacyStatus outputFull() {
    return LegacyStatus{kRuntimeFailure};
}

// Lets converter write its pending output (a shift back to the initial state) into sink.
LegacyStatus finishIconv(iconv_t converter, ByteSink& sink) {
    for (;;) {
        auto* out = reinterpret_cast<char*>(sink.window());
        size_t room = sink.windowSize();
        size_t left = room;
        size_t result = iconv(converter, nullptr, nullptr, &out, &left);
        sink.advance(room - left);
        if (result != static_cast<size_t>(-1)) return succeeded();
        if (errno != E2BIG || !sink.renew()) return outputFull();
    }
}

// Runs input through converter into sink, with the fallbacks of the file comment in
// encodings.h: invalid script bytes become U+FFFD one byte at a time, and a UTF-8
// character the script lacks (or an invalid UTF-8 prefix) becomes "?".
LegacyStatus runIconv(iconv_t converter, Direction direction, std::span<const uint8_t> input,
                      ByteSink& sink) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    size_t inLeft = input.size();
    while (inLeft > 0) {
        auto* out = reinterpret_cast<char*>(sink.window());
        size_t room = sink.windowSize();
        size_t outLeft = room;
        size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        sink.advance(room - outLeft);
        if (result != static_cast<size_t>(-1)) break;
        int failure = errno;
        if (failure == E2BIG) {
            if (!sink.renew()) return outputFull();
            continue;
        }
        if (failure != EILSEQ && failure != EINVAL) return LegacyStatus{failure};
        size_t skip = 1;
        if (failure == EINVAL) {
            skip = inLeft; // an incomplete sequence at the end of the input
        } else if (direction == Direction::fromUtf8) {
            skip = decodeUtf8(std::span(reinterpret_cast<const uint8_t*>(in), inLeft)).length;
        }
        bool fits =
            direction == Direction::toUtf8 ? sink.put(kUtf8Replacement) : sink.put(kScriptReplacement);
        if (!fits) return outputFull();
        in += skip;
        inLeft -= skip;
    }
    return finishIconv(converter, sink);
}

const ByteOverride* overrideOfByte(const ScriptEncoding& row, uint8_t byte) {
    for (const ByteOverride& entry : row.overrides)
        if (entry.byte == byte) return &entry;
    return nullptr;
}

const ByteOverride* overrideOfCodePoint(const ScriptEncoding& row, char32_t codePoint) {
    for (const ByteOverride& entry : row.overrides)
        if (entry.codePoint == codePoint) return &entry;
    return nullptr;
}

// Single-byte script text to UTF-8, taking the overridden bytes out of iconv's hands.
LegacyStatus overriddenToUtf8(const ScriptEncoding& row, iconv_t converter, std::span<const uint8_t> input,
                              ByteSink& sink) {
    size_t runStart = 0;
    for (size_t at = 0; at < input.size(); ++at) {
        const ByteOverride* entry = overrideOfByte(row, input[at]);
        if (entry == nullptr) continue;
        LegacyStatus status =
            runIconv(converter, Direction::toUtf8, input.subspan(runStart, at - runStart), sink);
        if (status.code != 0) return status;
        uint8_t bytes[kLongestUtf8Sequence];
        if (!sink.put(std::span(bytes, encodeUtf8(entry->codePoint, bytes)))) return outputFull();
        runStart = at + 1;
    }
    return runIconv(converter, Direction::toUtf8, input.subspan(runStart), sink);
}

// UTF-8 to single-byte script text, taking the overridden characters out of iconv's hands.
LegacyStatus overriddenFromUtf8(const ScriptEncoding& row, iconv_t converter, std::span<const uint8_t> input,
                                ByteSink& sink) {
    size_t runStart = 0;
    for (size_t at = 0; at < input.size();) {
        DecodedCharacter decoded = decodeUtf8(input.subspan(at));
        const ByteOverride* entry = decoded.valid ? overrideOfCodePoint(row, decoded.codePoint) : nullptr;
        if (entry != nullptr) {
            LegacyStatus status =
                runIconv(converter, Direction::fromUtf8, input.subspan(runStart, at - runStart), sink);
            if (status.code != 0) return status;
            if (!sink.put(std::span(&entry->byte, 1))) return outputFull();
            runStart = at + decoded.length;
        }
        at += decoded.length;
    }
    return runIconv(converter, Direction::fromUtf8, input.subspan(runStart), sink);
}

// Opens both converters of row unless open; answers 0 or the errno of iconv_open.
int32_t openConverters(const ScriptEncoding& row) {
    ScriptConverters& converters = convertersOf(row);
    std::lock_guard guard(converters.lock);
    return converters.open(row.iconvName);
}

// Whether script conversions go through iconv, making the check initialisation put off
// when it has not been made: the Roman converters must open, or every script conversion
// copies bytes from then on. Threads arriving together wait for the one that checks.
Availability settledAvailability() {
    Availability now = availability.load(std::memory_order_acquire);
    if (now != Availability::unchecked) return now;
    std::lock_guard guard(checkLock);
    now = availability.load(std::memory_order_acquire);
    if (now != Availability::unchecked) return now;
    bool opened = openConverters(*findScriptEncoding(0)) == 0;
    now = opened ? Availability::converting : Availability::copying;
    availability.store(now, std::memory_order_release);
    if (!opened) fqReport("-- No Unicode!");
    return now;
}

} // namespace

bool ByteSink::renew() {
    if (!counts) return false;
    flushed += static_cast<size_t>(cursor - start);
    cursor = start;
    return true;
}

bool ByteSink::put(std::span<const uint8_t> bytes) {
    while (bytes.size() > windowSize()) {
        if (!counts) return false;
        size_t part = windowSize();
        std::memcpy(cursor, bytes.data(), part);
        cursor += part;
        bytes = bytes.subspan(part);
        renew();
    }
    if (!bytes.empty()) std::memcpy(cursor, bytes.data(), bytes.size());
    cursor += bytes.size();
    return true;
}

LegacyStatus convertSystem(std::span<const uint8_t> input, ByteSink& sink) {
    return sink.put(input) ? succeeded() : outputFull();
}

LegacyStatus prepareScript(int16_t script) {
    const ScriptEncoding* row = findScriptEncoding(script);
    if (row == nullptr) return LegacyStatus{kRuntimeFailure};
    if (settledAvailability() == Availability::copying) return succeeded();
    return LegacyStatus{openConverters(*row)};
}

LegacyStatus convertScript(int16_t script, Direction direction, std::span<const uint8_t> input,
                           ByteSink& sink) {
    const ScriptEncoding* row = findScriptEncoding(script);
    if (row == nullptr) return LegacyStatus{kRuntimeFailure};
    if (settledAvailability() == Availability::copying) return convertSystem(input, sink);
    ScriptConverters& converters = convertersOf(*row);
    std::lock_guard guard(converters.lock);
    if (int32_t failure = converters.open(row->iconvName); failure != 0) return LegacyStatus{failure};
    bool toUtf8 = direction == Direction::toUtf8;
    iconv_t converter = toUtf8 ? converters.toUtf8 : converters.fromUtf8;
    if (row->overrides.empty()) return runIconv(converter, direction, input, sink);
    return toUtf8 ? overriddenToUtf8(*row, converter, input, sink)
                  : overriddenFromUtf8(*row, converter, input, sink);
}

void initializeEncodings() {
    availability.store(Availability::unchecked);
}

void terminateEncodings() {
    for (const ScriptEncoding& row : scriptEncodings()) {
        ScriptConverters& converters = convertersOf(row);
        std::lock_guard guard(converters.lock);
        converters.close();
    }
    availability.store(Availability::converting);
}

void copyScriptText() {
    availability.store(Availability::copying);
}

const char* scriptEncodingName(int16_t script) {
    const ScriptEncoding* row = findScriptEncoding(script);
    return row != nullptr ? row->iconvName : nullptr;
}

} // namespace qel::text
