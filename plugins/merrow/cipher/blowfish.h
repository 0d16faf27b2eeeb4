// The Blowfish block cipher as published: 64-bit blocks as two 32-bit halves, 16 rounds,
// keys of 1 to 56 bytes (448 bits).
//
// A context holds the P-array and the four S-boxes a key set-up made from the initial
// tables ORIG_P and ORIG_S (the digits of pi). Bytes and words convert most significant
// byte first (DWordToLong, LongToDWord). The functions are plain: the caller owns the
// context and says which one to use.
#pragma once

#include <cstdint>
#include <span>

namespace merrow {

inline constexpr int kBlowfishRounds = 16;
inline constexpr int kBlowfishLongestKey = 56;

extern const uint32_t ORIG_P[kBlowfishRounds + 2];
extern const uint32_t ORIG_S[4][256];

struct BlowfishContext {
    uint32_t P[kBlowfishRounds + 2]; // the round subkeys
    uint32_t S[4][256];              // the substitution boxes
};

// The context a key set-up starts from: ORIG_P and ORIG_S.
const BlowfishContext& Blowfish_Initial();

// Sets context up for the key bytes (at least one), starting from initial.
void Blowfish_Init(BlowfishContext& context, std::span<const uint8_t> key,
                   const BlowfishContext& initial = Blowfish_Initial());
// The round function: ((S1[a] + S2[b]) xor S3[c]) + S4[d] of x's bytes a, b, c, d, highest first.
uint32_t F(const BlowfishContext& context, uint32_t x);
// Encrypts or decrypts the block (left, right) in place.
void Blowfish_Encrypt(const BlowfishContext& context, uint32_t& left, uint32_t& right);
void Blowfish_Decrypt(const BlowfishContext& context, uint32_t& left, uint32_t& right);
// The self-test: keys context with "PLUMBAR" (set up from initial), encrypts (1, 2),
// compares with the published cipher's words and decrypts back; 0 when both hold, else
// -1. The context stays keyed.
int Blowfish_Test(BlowfishContext& context, const BlowfishContext& initial = Blowfish_Initial());

// The word of 4 bytes, the first highest; and back.
uint32_t DWordToLong(const uint8_t bytes[4]);
void LongToDWord(uint32_t word, uint8_t bytes[4]);

} // namespace merrow
