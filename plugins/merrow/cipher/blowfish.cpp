// The Blowfish block cipher (see blowfish.h).
#include "cipher/blowfish.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace merrow {

namespace {

BlowfishContext MakeInitial() {
    BlowfishContext initial{};
    std::memcpy(initial.P, ORIG_P, sizeof initial.P);
    std::memcpy(initial.S, ORIG_S, sizeof initial.S);
    return initial;
}

// The self-test's key and the words the published cipher gives for it and the block (1, 2).
constexpr uint8_t kTestKey[] = {'P', 'L', 'U', 'M', 'B', 'A', 'R'};
constexpr uint32_t kTestLeft = 0xD3D697B3, kTestRight = 0xFED7B9D8;

} // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid as a
// default argument.
const BlowfishContext& Blowfish_Initial() {
    static const BlowfishContext initial = MakeInitial();
    return initial;
}

uint32_t DWordToLong(const uint8_t bytes[4]) {
    // The widening comes before the shift: a byte of 0x80 or more shifted by 24 as an int would
    // reach the sign bit. Bytes 1, 2, 3, 4 give 0x01020304.
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void LongToDWord(uint32_t word, uint8_t bytes[4]) {
    for (int index = 0; index < 4; ++index)
        bytes[index] = static_cast<uint8_t>(word >> (24 - 8 * index));
}

uint32_t F(const BlowfishContext& context, uint32_t x) {
    // The sums wrap modulo 2^32, and the xor must fall between the two additions.
    return ((context.S[0][x >> 24] + context.S[1][(x >> 16) & 0xFF]) ^ context.S[2][(x >> 8) & 0xFF]) +
           context.S[3][x & 0xFF];
}

void Blowfish_Encrypt(const BlowfishContext& context, uint32_t& left, uint32_t& right) {
    uint32_t l = left, r = right;
    for (int round = 0; round < kBlowfishRounds; ++round) {
        l ^= context.P[round];
        r ^= F(context, l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round, so that P[16] goes to the right half and P[17] to the
    // left.
    std::swap(l, r);
    r ^= context.P[kBlowfishRounds];
    l ^= context.P[kBlowfishRounds + 1];
    left = l;
    right = r;
}

// The same rounds with the subkeys backwards, P[17] down to P[2], then P[1] and P[0]. F needs no
// inverse, as xoring the same value again cancels it.
void Blowfish_Decrypt(const BlowfishContext& context, uint32_t& left, uint32_t& right) {
    uint32_t l = left, r = right;
    for (int round = kBlowfishRounds + 1; round > 1; --round) {
        l ^= context.P[round];
        r ^= F(context, l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= context.P[1];
    l ^= context.P[0];
    left = l;
    right = r;
}

void Blowfish_Init(BlowfishContext& context, std::span<const uint8_t> key, const BlowfishContext& initial) {
    context = initial;
    std::size_t next = 0;
    for (uint32_t& subkey : context.P) {
        uint32_t word = 0;
        for (int byte = 0; byte < 4; ++byte) {
            word = word << 8 | key[next];
            // The key repeats until all 18 subkeys are covered: "PLUMBAR" gives "PLUM", then
            // "BARP". An empty key would index nothing and divide by zero here.
            next = (next + 1) % key.size();
        }
        subkey ^= word;
    }
    uint32_t left = 0, right = 0;
    auto replace = [&](uint32_t* entries, int count) {
        for (int index = 0; index < count; index += 2) {
            // Each pass encrypts the previous result with the entries replaced so far, so the
            // order, P first and then the boxes in turn, decides the outcome. Entries are written
            // in pairs, so count must be even.
            Blowfish_Encrypt(context, left, right);
            entries[index] = left;
            entries[index + 1] = right;
        }
    };
    replace(context.P, kBlowfishRounds + 2);
    for (auto& box : context.S)
        replace(box, 256);
}

int Blowfish_Test(BlowfishContext& context, const BlowfishContext& initial) {
    Blowfish_Init(context, kTestKey, initial);
    uint32_t left = 1, right = 2;
    Blowfish_Encrypt(context, left, right);
    bool encrypted = left == kTestLeft && right == kTestRight;
    // Decrypts the words just computed, not the expected ones, so this checks the round trip on
    // its own.
    Blowfish_Decrypt(context, left, right);
    bool decrypted = left == 1 && right == 2;
    return encrypted && decrypted ? 0 : -1;
}

} // namespace merrow
