// Blowfish against the published test vectors: the ECB set (8-byte keys) and the
// variable key length set (1 to 24 bytes of one key), then the self-test's rules.
#include "cipher/blowfish.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace merrow;

// A 64-bit value as the bytes of a key or block, highest first.
std::array<uint8_t, 8> bytesOf(uint64_t value) {
    std::array<uint8_t, 8> bytes{};
    // The shift runs from 56 down to 0, so 0x0123456789ABCDEF gives 01 first and EF last.
    for (int index = 0; index < 8; ++index)
        bytes[index] = static_cast<uint8_t>(value >> (56 - 8 * index));
    return bytes;
}

// The block encrypted with context, both halves in one 64-bit value.
uint64_t encrypt(const BlowfishContext& context, uint64_t block) {
    // The upper 32 bits are the left half and the lower 32 the right. The cipher replaces both
    // variables in place.
    auto left = static_cast<uint32_t>(block >> 32), right = static_cast<uint32_t>(block);
    Blowfish_Encrypt(context, left, right);
    // The left half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return uint64_t{left} << 32 | right;
}

// Splits and joins the halves the same way as encrypt, so a block passed through both comes back
// unchanged under the same key.
uint64_t decrypt(const BlowfishContext& context, uint64_t block) {
    auto left = static_cast<uint32_t>(block >> 32), right = static_cast<uint32_t>(block);
    Blowfish_Decrypt(context, left, right);
    return uint64_t{left} << 32 | right;
}

// The key is held as a number here and becomes eight bytes, highest first, only when the context
// is keyed.
struct Vector {
    uint64_t key, clear, cipher;
};

// Several rows share a key with another block, or a block with another key, so a cipher that
// ignored part of either input would not match them all.
const Vector kEcbVectors[] = {
    {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
    {0x1111111111111111, 0x1111111111111111, 0x2466DD878B963C9D},
    {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
    {0x1111111111111111, 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x59C68245EB05282B},
    {0x0131D9619DC1376E, 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
    {0x07A1133E4A0B2686, 0x0248D43806F67172, 0x1730E5778BEA1DA4},
    {0x3849674C2602319E, 0x51454B582DDF440A, 0xA25E7856CF2651EB},
    {0x04B915BA43FEB5B6, 0x42FD443059577FA2, 0x353882B109CE8F1A},
    {0x0113B970FD34F2CE, 0x059B5E0851CF143A, 0x48F4D0884C379918},
    {0x0170F175468FB5E6, 0x0756D8E0774761D2, 0x432193B78951FC98},
    {0x43297FAD38E373FE, 0x762514B829BF486A, 0x13F04154D69D1AE5},
    {0x07A7137045DA2A16, 0x3BDD119049372802, 0x2EEDDA93FFD39C79},
    {0x04689104C2FD3B2F, 0x26955F6835AF609A, 0xD887E0393C2DA6E3},
    {0x37D06BB516CB7546, 0x164D5E404F275232, 0x5F99D04F5B163969},
    {0x1F08260D1AC2465E, 0x6B056E18759F5CCA, 0x4A057A3B24D3977B},
    {0x584023641ABA6176, 0x004BD6EF09176062, 0x452031C1E4FADA8E},
    {0x025816164629B007, 0x480D39006EE762F2, 0x7555AE39F59B87BD},
    {0x49793EBC79B3258F, 0x437540C8698F3CFA, 0x53C55F9CB49FC019},
    {0x4FB05E1515AB73A7, 0x072D43A077075292, 0x7A8E7BFA937E89A3},
    {0x49E95D6D4CA229BF, 0x02FE55778117F12A, 0xCF9C5D7A4986ADB5},
    {0x018310DC409B26D6, 0x1D9D5C5018F728C2, 0xD1ABB290658BC778},
    {0x1C587F1C13924FEF, 0x305532286D6F295A, 0x55CB3774D13EF201},
    {0x0101010101010101, 0x0123456789ABCDEF, 0xFA34EC4847B268B2},
    {0x1F1F1F1F0E0E0E0E, 0x0123456789ABCDEF, 0xA790795108EA3CAE},
    {0xE0FEE0FEF1FEF1FE, 0x0123456789ABCDEF, 0xC39E072D9FAC631D},
    {0x0000000000000000, 0xFFFFFFFFFFFFFFFF, 0x014933E0CDAFF6E4},
    {0xFFFFFFFFFFFFFFFF, 0x0000000000000000, 0xF21E9A77B71C49BC},
    {0x0123456789ABCDEF, 0x0000000000000000, 0x245946885754369A},
    {0xFEDCBA9876543210, 0xFFFFFFFFFFFFFFFF, 0x6B5C5A9C5D9E0A5A},
};

TEST(Blowfish, PublishedEcbVectors) {
    for (const Vector& vector : kEcbVectors) {
        // Names the key and the clear block, in hex, in any failure below, as the rows carry no
        // name of their own.
        SCOPED_TRACE(testing::Message() << std::hex << vector.key << " " << vector.clear);
        BlowfishContext context;
        std::array<uint8_t, 8> key = bytesOf(vector.key);
        Blowfish_Init(context, key);
        EXPECT_EQ(encrypt(context, vector.clear), vector.cipher);
        // Starts from the published cipher text and not from the result above, so a fault in
        // encryption cannot hide one in decryption.
        EXPECT_EQ(decrypt(context, vector.cipher), vector.clear);
    }
}

// The first n bytes of one 24-byte key encrypt FEDCBA9876543210 to the n-th cipher text.
TEST(Blowfish, PublishedVariableKeyLengthVectors) {
    const std::vector<uint8_t> key = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B,
                                      0x3C, 0x2D, 0x1E, 0x0F, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    // Entry n - 1 belongs to the key of n bytes, so the table must have as many entries as the key
    // has bytes, 24.
    const uint64_t kCipher[] = {
        0xF9AD597C49DB005E, 0xE91D21C1D961A6D6, 0xE9C2B70A1BC65CF3, 0xBE1E639408640F05, 0xB39E44481BDB1E6E,
        0x9457AA83B1928C0D, 0x8BB77032F960629D, 0xE87A244E2CC85E82, 0x15750E7A4F4EC577, 0x122BA70B3AB64AE0,
        0x3A833C9AFFC537F6, 0x9409DA87A90F6BF2, 0x884F80625060B8B4, 0x1F85031C19E11968, 0x79D9373A714CA34F,
        0x93142887EE3BE15C, 0x03429E838CE2D14B, 0xA4299E27469FF67B, 0xAFD5AED1C1BC96A8, 0x10851C0E3858DA9F,
        0xE6F51ED79B9DB21F, 0x64A6E14AFD36B46F, 0x80C7D7D45A5479AD, 0x05044B62FA52D080,
    };
    // Starts at one byte; a key of no bytes is not tried.
    for (std::size_t length = 1; length <= key.size(); ++length) {
        BlowfishContext context;
        // A view of the front of the key, without a copy. At length 3 the key is F0 E1 D2 and the
        // expected block is the third, E9C2B70A1BC65CF3.
        Blowfish_Init(context, std::span(key).first(length));
        EXPECT_EQ(encrypt(context, 0xFEDCBA9876543210), kCipher[length - 1]) << length << " key bytes";
    }
}

// The longest key, 56 bytes, takes part whole: changing its last byte changes the cipher.
TEST(Blowfish, TheLongestKeyCountsToItsLastByte) {
    std::vector<uint8_t> key(kBlowfishLongestKey, 0x5A);
    BlowfishContext first, second;
    Blowfish_Init(first, key);
    // Flips a single bit of the last byte, 5A to 5B. If that byte were left out of the key
    // schedule, the two contexts would be the same and so would their cipher texts.
    key.back() ^= 1;
    Blowfish_Init(second, key);
    EXPECT_NE(encrypt(first, 0), encrypt(second, 0));
}

// The self-test passes with the published tables and leaves the context keyed with
// "PLUMBAR"; with any entry altered it fails, and still leaves that key set (from the
// altered tables).
TEST(Blowfish, TheSelfTestChecksTheTables) {
    // Seven letters without a closing zero byte, which would be part of the key and change it.
    const std::vector<uint8_t> plumbar = {'P', 'L', 'U', 'M', 'B', 'A', 'R'};
    // Not keyed beforehand: the self-test has to set up the context by itself.
    BlowfishContext context{};
    EXPECT_EQ(Blowfish_Test(context), 0);
    BlowfishContext keyed;
    Blowfish_Init(keyed, plumbar);
    // Two contexts are compared through what they make of one block, not table by table.
    EXPECT_EQ(encrypt(context, 0x0123456789ABCDEF), encrypt(keyed, 0x0123456789ABCDEF));

    // The alterations are plain function pointers, so the lambdas in the table must not capture
    // anything.
    struct Alteration {
        const char* name;
        void (*alter)(BlowfishContext&);
    };
    // The first and last entries of P and of S, each changed alone, so a check that stops one
    // entry short at either end would be noticed.
    const Alteration alterations[] = {
        {"P[0]", [](BlowfishContext& c) { c.P[0] ^= 1; }},
        {"P[17]", [](BlowfishContext& c) { c.P[17] ^= 0x80000000; }},
        {"S[0][0]", [](BlowfishContext& c) { c.S[0][0] += 1; }},
        {"S[3][255]", [](BlowfishContext& c) { c.S[3][255] ^= 0x100; }},
    };
    for (const Alteration& alteration : alterations) {
        // A copy of the starting tables for each row, so one alteration does not carry over into
        // the next.
        BlowfishContext altered = Blowfish_Initial();
        alteration.alter(altered);
        BlowfishContext tested{};
        EXPECT_EQ(Blowfish_Test(tested, altered), -1) << alteration.name;
        BlowfishContext expected;
        // Keyed from the same altered tables. Keyed from the published ones it would encrypt
        // differently, and the comparison below would not show which tables the self-test had
        // used.
        Blowfish_Init(expected, plumbar, altered);
        EXPECT_EQ(encrypt(tested, 7), encrypt(expected, 7)) << alteration.name;
    }
}

TEST(Blowfish, WordsAndBytesGoHighestFirst) {
    // The four bytes all differ, so a wrong order cannot pass. FF would spoil the upper bytes if
    // it were widened with its sign, and 00 must keep its place: 41 00 42 FF is 0x410042FF.
    const uint8_t bytes[4] = {0x41, 0x00, 0x42, 0xFF};
    EXPECT_EQ(DWordToLong(bytes), 0x410042FFu);
    uint8_t back[4] = {};
    LongToDWord(0x410042FF, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bytes, bytes + 4));
}

} // namespace
