// cMW_String: the hash, the tokenizer, case changes and conversions between UTF-8, Windows
// Latin-1 and Mac Roman. Latin-1 and Mac Roman text travel as STRINGs of their own bytes.
#include "mac_latin1.h"
#include "native/native_frame.h"
#include "plugin_stub.h"
#include "strings/byte_text.h"

using namespace merrow;

namespace {

// The bytes of STRING argument n with the terminator the byte functions run over.
std::vector<uint8_t> terminatedBytes(qel::Machine* machine, int n) {
    std::string text = stringArgument(machine, n);
    auto bytes = buffer<std::vector<uint8_t>>(machine, text.size() + 1);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// Answers a new STRING of the bytes up to the first zero byte.
void answerBeforeZero(qel::Machine* machine, std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string_view kept = beforeZero(text);
    answerBytes(machine, bytes.first(kept.size()));
}

// Converts STRING argument 1 in place over its bytes and terminator, then answers it up to
// the first zero byte.
template <typename Convert> void answerConverted(qel::Machine* machine, Convert convert) {
    std::vector<uint8_t> bytes = terminatedBytes(machine, 1);
    convert(std::span<uint8_t>(bytes));
    answerBeforeZero(machine, bytes);
}

} // namespace

// GETHASHVALUEAUX(text, modulus): the hash of the bytes; a modulus of 0 raises.
MERROW_NATIVE(String_GetHashValueAUX) {
    std::string text = stringArgument(machine, 1);
    int32_t modulus = integerArgument(machine, 2);
    if (modulus == 0) fqJump(machine, qel::kRuntimeFailure);
    answerInteger(machine, hashValue(text, modulus));
}

MERROW_NATIVE(String_LowerCase) {
    answerConverted(machine, stringLowerCase);
}

// MACTOWIN(text): the Mac Roman bytes as Windows Latin-1, up to the first zero byte.
MERROW_NATIVE(String_MacToWin) {
    answerConverted(machine, codepages::macToWin);
}

// TOKENIZEAUX(text, delimiters): sends TOKENLISTAPPENDAUX with each token. The tokens are
// cut from this call's own copy of the text, so a tokenization started from inside the
// message does not disturb this one.
MERROW_NATIVE(String_TokenizeAUX) {
    std::string text = stringArgument(machine, 1);
    std::string delimiters = stringArgument(machine, 2);
    // A delimiter text stops at its first zero byte; the text itself is split at one only
    // when it is a delimiter.
    for (std::string_view token : tokenize(beforeZero(text), beforeZero(delimiters))) {
        qel::Value string =
            newString(machine, std::span(reinterpret_cast<const uint8_t*>(token.data()), token.size()));
        qel::fqSend(machine, Q_TOKENLISTAPPENDAUX, selfOf(machine), {string});
    }
    answerNone(machine);
}

MERROW_NATIVE(String_UpperCase) {
    answerConverted(machine, stringUpperCase);
}

// UTFTOWIN(text): the low byte of each UTF-16 unit, up to the first zero byte.
MERROW_NATIVE(String_UTFToWin) {
    std::vector<uint16_t> units = stringUnits(machine, argumentAt(machine, 1));
    answerBeforeZero(machine, stringUTFToWin(units));
}

// WINTOMAC(text): the Windows Latin-1 bytes as Mac Roman, up to the first zero byte.
MERROW_NATIVE(String_WinToMac) {
    answerConverted(machine, codepages::winToMac);
}

// WINTOUTF(text): each byte as the character of that code point (0x80-0xFF too).
MERROW_NATIVE(String_WinToUTF) {
    std::string text = stringArgument(machine, 1);
    std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    qel::fqAnswer(machine, newStringOfUnits(machine, stringWinToUTF(bytes)));
}
