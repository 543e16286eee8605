// SHA-256 (FIPS 180-4), over a whole image in memory.
#include "files/digest.h"

#include <cstring>

namespace {

// Round i of Compress adds kRounds[i] into t1 together with schedule word w[i].
constexpr uint32_t kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Sha256 copies this starting state for each call, so no state is kept between digests.
constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr std::size_t kBlock = 64;

// Rotates right; every call here passes 2 to 25, so the shift by 32 - n stays below the word
// width.
uint32_t Rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Compress(uint32_t state[8], const uint8_t* block) {
    uint32_t w[64];
    // Block bytes are read big-endian: 01 02 03 04 gives 0x01020304.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
               block[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t v[8];
    std::memcpy(v, state, sizeof v);
    for (int i = 0; i < 64; ++i) {
        uint32_t s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
        uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        uint32_t t1 = v[7] + s1 + choice + kRounds[i] + w[i];
        uint32_t s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
        uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        // Moving v up one place turns a..g into b..h and drops h, which t1 already holds; e then
        // becomes the old d plus t1.
        std::memmove(v + 1, v, 7 * sizeof v[0]);
        v[4] += t1;
        v[0] = t1 + s0 + majority;
    }
    // Adding the working words back chains this block's result into the next.
    for (int i = 0; i < 8; ++i) state[i] += v[i];
}

}  // namespace

Digest Sha256(const uint8_t* data, std::size_t length) {
    uint32_t state[8];
    std::memcpy(state, kStart, sizeof state);
    // A length of 150 gives 128 bytes of whole blocks here and a rest of 22.
    std::size_t whole = length - length % kBlock;
    for (std::size_t at = 0; at < whole; at += kBlock) Compress(state, data + at);
    // The tail, the 0x80 mark and the length in bits fill one or two blocks.
    uint8_t tail[2 * kBlock] = {};
    std::size_t rest = length - whole;
    // With length 0 nothing is copied, so data is not read at all.
    if (rest != 0) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    // The rest, the mark and 8 length bytes must fit: 22 + 9 = 31 fits one block, 56 + 9 = 65
    // needs two.
    std::size_t blocks = rest + 1 + 8 <= kBlock ? 1 : 2;
    const uint64_t bits = static_cast<uint64_t>(length) * 8;
    // The bit count goes big-endian into the last 8 bytes of the last block used; the zeroed tail
    // keeps the gap before it at zero.
    for (int i = 0; i < 8; ++i) tail[blocks * kBlock - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (std::size_t b = 0; b < blocks; ++b) Compress(state, tail + b * kBlock);
    Digest out;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(state[i] >> (24 - 8 * k));
    return out;
}
