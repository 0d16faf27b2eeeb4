// The system encoding and the script encodings, converted to and from UTF-8.
//
// The system encoding is UTF-8 (file names, arguments, environment), so system text
// passes through byte for byte. Script encodings are named by classic Script Manager
// script codes (0 Roman, 1 Japanese, 2 Traditional Chinese, 3 Korean...) and convert
// through iconv; one table (encodings_scripts.cpp) maps each supported code to an iconv
// encoding name, and to a few byte mappings of our own where the iconv table for a
// single-byte encoding differs from the classic one.
//
// Conversions use fallbacks instead of failing: a byte sequence that is not valid in
// the script's encoding becomes U+FFFD, and a character the script cannot express
// becomes "?". Only a full output buffer, an unsupported script code, or a converter
// that cannot be opened stop a conversion.
//
// iconv descriptors carry conversion state and must not be used by two threads at once.
// Each script has its own pair of descriptors, opened on first use and guarded by the
// script's own mutex, so machines on several threads convert at the same time and only
// conversions of the same script wait for one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::text {

// Bytes converted text goes to: a caller's buffer of fixed capacity, or a counter that
// only measures how much the text needs.
class ByteSink {
  public:
    // A sink that writes into buffer and is full at its end.
    explicit ByteSink(std::span<uint8_t> buffer)
        : start(buffer.data()), cursor(buffer.data()), limit(buffer.data() + buffer.size()), counts(false) {}
    // A sink that writes nothing and never fills.
    ByteSink() : start(scratch), cursor(scratch), limit(scratch + kCountingWindow), counts(true) {}
    // The window may point into the sink itself.
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    // Appends bytes; false (and nothing appended) when they do not fit.
    bool put(std::span<const uint8_t> bytes);
    // The free space an in-place converter may write to, and the record of what it wrote.
    uint8_t* window() { return cursor; }
    size_t windowSize() const { return static_cast<size_t>(limit - cursor); }
    void advance(size_t bytes) { cursor += bytes; }
    // Makes a full window free again; false for a buffer, whose space is used up.
    bool renew();
    // Bytes appended so far.
    size_t total() const { return flushed + static_cast<size_t>(cursor - start); }

  private:
    static constexpr size_t kCountingWindow = 256;

    uint8_t scratch[kCountingWindow]; // the counting sink's window, reused after each renew
    uint8_t* start;                   // start of the current window
    uint8_t* cursor;                  // next byte to write
    uint8_t* limit;                   // end of the current window
    size_t flushed = 0;               // bytes counted in earlier windows
    bool counts;                      // true for a counting sink
};

// Status of a legacy conversion: 0, or the error code a machine raises for it.
struct LegacyStatus {
    int32_t code; // 0 on success; kRuntimeFailure for a full sink or unsupported script;
                  // an errno value when iconv cannot open a converter
};

// Which way text goes through a script's converters.
enum class Direction { toUtf8, fromUtf8 };

// Script text to or from UTF-8 into sink.
LegacyStatus convertScript(int16_t script, Direction direction, std::span<const uint8_t> input,
                           ByteSink& sink);
// System text to or from UTF-8 into sink (both are UTF-8: the bytes are copied).
LegacyStatus convertSystem(std::span<const uint8_t> input, ByteSink& sink);
// Opens the converters of script now, so later conversions of it cannot fail to open.
LegacyStatus prepareScript(int16_t script);

// Has the first script conversion or preparation from now on check that the converters
// of the Roman script open; when they do not, it reports "-- No Unicode!" and every
// script conversion copies bytes from then on.
void initializeEncodings();
// Closes every open converter and forgets a failed initialisation.
void terminateEncodings();
// Makes every script conversion copy bytes, as after a failed initialisation (tests).
void copyScriptText();

// The iconv encoding name of a script code, or null when the script is not supported.
const char* scriptEncodingName(int16_t script);

} // namespace qel::text
