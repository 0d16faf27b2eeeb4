// oErrorRange.GETTEXT: the error text of a code for qel code, with an optional detail.

#include <string>
#include <string_view>

#include "errors/error_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

// The buffers of the text and of the detail, in bytes with the NUL.
constexpr int32_t kTextSize = 1024;

} // namespace

// GETTEXT(code, detail): the text of code; then, for a detail, ":   " (when the text is
// not empty) and the detail, or, for NONE, "!" (when the text is not empty). The whole
// is cut to 1023 bytes between two characters. A detail must be a STRING below 1024 bytes.
QEL_NATIVE(oErrorRangeGetText) {
    const int32_t code = vessa::integerArgument(machine, 1);
    char buffer[kTextSize];
    vessa::GetErrorString(code, buffer, kTextSize);
    std::string text = buffer;

    const qel::Value detail = vessa::argumentAt(machine, 2);
    if (detail.tag != qel::kTagNone) {
        machine->accumulator = detail;
        fqToSystemCString(machine, buffer, kTextSize);
        if (!text.empty()) text += ":   ";
        text += buffer;
    } else if (!text.empty()) {
        text += "!";
    }
    text.resize(vessa::utf8PrefixLength(text, kTextSize - 1));
    fqFromSystemString(machine, text.data(), static_cast<int32_t>(text.size()));
    qel::fqAnswer(machine, machine->accumulator);
}
