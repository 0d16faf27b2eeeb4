// cMW_Crypto: Blowfish one block at a time, with the key set last by any caller. Results
// go back to qel through AUXDATAAPPEND, never as a native's answer.
#include <array>

#include "cipher/blowfish.h"
#include "native/native_frame.h"
#include "plugin_stub.h"

using namespace merrow;

namespace {

// The plug-in's one cipher context, all zero until a key is set. Unguarded: machines that
// key and encrypt at once interfere.
BlowfishContext ctx{};

// A block half from a text of up to 4 bytes (a text of 5 bytes or more raises), completed
// with zero bytes, first byte highest.
uint32_t halfArgument(qel::Machine* machine, int n) {
    std::string text = boundedStringArgument(machine, n, 5);
    uint8_t bytes[4] = {};
    std::copy(text.begin(), text.end(), bytes);
    return DWordToLong(bytes);
}

// Sends AUXDATAAPPEND with value to self.
void appendToSelf(qel::Machine* machine, qel::Value value) {
    qel::fqSend(machine, Q_AUXDATAAPPEND, selfOf(machine), {value});
}

// A STRING of the half's bytes, highest first, up to the first zero byte.
qel::Value halfText(qel::Machine* machine, uint32_t half) {
    uint8_t bytes[5] = {};
    LongToDWord(half, bytes);
    std::size_t length = 0;
    while (length < 4 && bytes[length] != 0)
        ++length;
    return newString(machine, std::span<const uint8_t>(bytes, length));
}

} // namespace

// DOCTEST: true when the self-test passes; the context keeps the self-test's key.
MERROW_NATIVE(Crypto_DoCTest) {
    answerBoolean(machine, Blowfish_Test(ctx) == 0);
}

// DECRYPTAUX(left, right): appends the texts of the decrypted halves.
MERROW_NATIVE(Crypto_DecryptAUX) {
    auto left = static_cast<uint32_t>(integerArgument(machine, 1));
    auto right = static_cast<uint32_t>(integerArgument(machine, 2));
    Blowfish_Decrypt(ctx, left, right);
    appendToSelf(machine, halfText(machine, left));
    appendToSelf(machine, halfText(machine, right));
    answerNone(machine);
}

// ENCRYPTAUX(left, right): appends the encrypted halves as INTEGERs (their bits).
MERROW_NATIVE(Crypto_EncryptAUX) {
    uint32_t left = halfArgument(machine, 1);
    uint32_t right = halfArgument(machine, 2);
    Blowfish_Encrypt(ctx, left, right);
    appendToSelf(machine, qel::makeInteger(static_cast<int32_t>(left)));
    appendToSelf(machine, qel::makeInteger(static_cast<int32_t>(right)));
    answerNone(machine);
}

// INITIALIZEKEYAUX(key): keys the context with the bytes before the key's first zero byte
// (at most 56: a key of 57 bytes or more raises); an empty key is one zero byte.
MERROW_NATIVE(Crypto_InitializeKey) {
    std::string key = boundedStringArgument(machine, 1, kBlowfishLongestKey + 1);
    static const uint8_t kZeroByte[1] = {0};
    std::span<const uint8_t> bytes =
        key.empty() ? std::span<const uint8_t>(kZeroByte)
                    : std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    Blowfish_Init(ctx, bytes);
    answerNone(machine);
}
