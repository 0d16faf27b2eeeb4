// The system and script conversions of the native interface, and the start and end of
// the script converters.

#include "qel/text.h"
#include "text/encodings.h"
#include "text/unicode_arguments.h"

using namespace qel;
using namespace qel::text;

namespace {

// Converts length bytes of text into the caller's buffer; answers the bytes written.
template <typename Convert>
int32_t convertInto(Machine* machine, const char* text, int32_t length, char* buffer, int32_t capacity,
                    Convert convert) {
    auto input = checkedBytes(machine, text, length);
    // This sink has a fixed capacity and never renews: 5 bytes of system text for a capacity of 4
    // give kRuntimeFailure, not a shortened copy.
    ByteSink sink(checkedBuffer(machine, buffer, capacity));
    raiseOnFailure(machine, convert(input, sink));
    // Counts only converted bytes; no terminating zero is added.
    return checkedCount(machine, sink.total());
}

} // namespace

extern "C" {

// Opens no converter; the first script conversion or preparation makes that check.
void fqInitializeUnicode() {
    initializeEncodings();
}

void fqTerminateUnicode() {
    terminateEncodings();
}

// Both system directions share one copy, which does not check that the bytes are valid UTF-8.
int32_t fqSystemToUTF8(Machine* machine, const char* text, int32_t length, char* buffer, int32_t capacity) {
    return convertInto(machine, text, length, buffer, capacity, convertSystem);
}

int32_t fqUTF8ToSystem(Machine* machine, const char* text, int32_t length, char* buffer, int32_t capacity) {
    return convertInto(machine, text, length, buffer, capacity, convertSystem);
}

// The result can be longer than the text: one invalid byte becomes the three bytes of U+FFFD.
int32_t fqScriptToUTF8(Machine* machine, int16_t script, const char* text, int32_t length, char* buffer,
                       int32_t capacity) {
    return convertInto(machine, text, length, buffer, capacity, [script](auto input, ByteSink& sink) {
        return convertScript(script, Direction::toUtf8, input, sink);
    });
}

// A character the script lacks shrinks to one "?", even if it took three bytes in UTF-8.
int32_t fqUTF8ToScript(Machine* machine, int16_t script, const char* text, int32_t length, char* buffer,
                       int32_t capacity) {
    return convertInto(machine, text, length, buffer, capacity, [script](auto input, ByteSink& sink) {
        return convertScript(script, Direction::fromUtf8, input, sink);
    });
}

// Keeps no current script: it only opens the converters early, so an unsupported code fails here
// with kRuntimeFailure.
void fqSwitchScript(Machine* machine, int16_t script) {
    raiseOnFailure(machine, prepareScript(script));
}

} // extern "C"
