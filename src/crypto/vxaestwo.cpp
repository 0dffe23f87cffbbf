/*
 * Keys the cipher once, then runs blocks from the prepared context. init() derives the 40 subkeys
 * through h(), the S-box key words through the Reed-Solomon step, and from those the keyed tables
 * that the rounds look up, so it has to come before any block call. encryptBlock() and
 * decryptBlock() only read the context. The CBC methods build on them and carry the chaining value
 * from one call to the next, until reset() returns it to the IV.
 */
#include "crypto/vxaestwo.h"

#include <vxtool.h>

#include <cstring>
#include <openssl/crypto.h>
#include <stdexcept>

namespace crypto {

namespace {

std::uint32_t loadLE(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void storeLE(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

constexpr std::uint8_t byteOf(std::uint32_t w, int i) {
    return std::uint8_t(w >> (8 * i));
}

// Reed-Solomon code over GF(2^8) modulo x^8+x^6+x^3+x^2+1 (0x14D): eight key bytes to four
// S-box key bytes.
constexpr std::uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

// Shift-and-add multiplication: x is a times the current power of two, reduced as soon as it
// reaches bit 8, so poly must include that bit. For 0xA4 times 2, x becomes 0x148, and xor with
// 0x14D leaves 0x05.
std::uint8_t gfMul(std::uint8_t a, std::uint8_t b, unsigned poly) {
    unsigned r = 0;
    unsigned x = a;
    for (; b != 0; b >>= 1) {
        if (b & 1) {
            r ^= x;
        }
        x <<= 1;
        if (x & 0x100) {
            x ^= poly;
        }
    }
    return std::uint8_t(r);
}

std::uint32_t reedSolomon(std::uint32_t even, std::uint32_t odd) {
    std::uint8_t m[8];
    // Puts the eight key bytes back in their original order, undoing the loadLE() calls in init().
    storeLE(m, even);
    storeLE(m + 4, odd);
    std::uint32_t s = 0;
    for (int row = 0; row < 4; ++row) {
        std::uint8_t acc = 0;
        for (int col = 0; col < 8; ++col) {
            acc ^= gfMul(kRs[row][col], m[col], 0x14D);
        }
        // Row 0 lands in the low byte, where byteOf(s, 0) finds it.
        s |= std::uint32_t(acc) << (8 * row);
    }
    return s;
}

// The q/key-xor stages of h for each byte position, up to but not including the last q
// permutation, which MdsTables holds. l holds k = key size / 64 words.
void substitute(std::uint8_t y[4], const std::uint32_t* l, int k, const QTables& q) {
    const auto& q0 = q.q0;
    const auto& q1 = q.q1;
    // The stages run from the last key word down to l[0]. A 256-bit key goes through all of them,
    // a 192-bit key starts at l[2], and a 128-bit key has only the final four lines. k must be at
    // least 2, because l[1] is read in every case.
    if (k == 4) {
        y[0] = q1[y[0]] ^ byteOf(l[3], 0);
        y[1] = q0[y[1]] ^ byteOf(l[3], 1);
        y[2] = q0[y[2]] ^ byteOf(l[3], 2);
        y[3] = q1[y[3]] ^ byteOf(l[3], 3);
    }
    if (k >= 3) {
        y[0] = q1[y[0]] ^ byteOf(l[2], 0);
        y[1] = q1[y[1]] ^ byteOf(l[2], 1);
        y[2] = q0[y[2]] ^ byteOf(l[2], 2);
        y[3] = q0[y[3]] ^ byteOf(l[2], 3);
    }
    y[0] = q0[q0[y[0]] ^ byteOf(l[1], 0)] ^ byteOf(l[0], 0);
    y[1] = q0[q1[y[1]] ^ byteOf(l[1], 1)] ^ byteOf(l[0], 1);
    y[2] = q1[q0[y[2]] ^ byteOf(l[1], 2)] ^ byteOf(l[0], 2);
    y[3] = q1[q1[y[3]] ^ byteOf(l[1], 3)] ^ byteOf(l[0], 3);
}

} // namespace

// Only a reference is kept, so the tables must outlive the cipher.
VxAESTwo::VxAESTwo(const MdsTables& tables) : tables_(tables) {}

VxAESTwo::~VxAESTwo() {
    burn();
}

// Reads the key size from the context, so init() sets that before the first call; l must hold that
// many 64-bit units' worth of words, two for a 128-bit key.
std::uint32_t VxAESTwo::h(std::uint32_t x, const std::uint32_t* l) const {
    std::uint8_t y[4] = {byteOf(x, 0), byteOf(x, 1), byteOf(x, 2), byteOf(x, 3)};
    substitute(y, l, ctx_.keySize / 64, tables_.q());
    return tables_.table(0)[y[0]] ^ tables_.table(1)[y[1]] ^ tables_.table(2)[y[2]] ^
           tables_.table(3)[y[3]];
}

void VxAESTwo::init(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* iv) {
    // Checked before burn(), so a refused key leaves the earlier keying intact.
    if (keyLength > MaxKeyLength) {
        throw std::invalid_argument("VxAESTwo: key longer than 32 bytes");
    }
    // Also clears the old IV and chaining value, so neither carries over to the new key. For the
    // same reason iv must not point into context().
    burn();
    std::uint8_t padded[MaxKeyLength] = {};
    if (keyLength > 0) {
        std::memcpy(padded, key, keyLength);
    }
    // The size is rounded up to the next step: 17 bytes give a 192-bit key whose last seven bytes
    // are zero.
    ctx_.keySize = keyLength <= 16 ? 128 : keyLength <= 24 ? 192 : 256;
    const int k = ctx_.keySize / 64;

    std::uint32_t me[4] = {};
    std::uint32_t mo[4] = {};
    for (int i = 0; i < k; ++i) {
        me[i] = loadLE(padded + 8 * i);
        mo[i] = loadLE(padded + 8 * i + 4);
        // Stored in reverse, because substitute() starts at the highest word: with k = 2, the word
        // from the first eight key bytes goes to sboxKey[1] and is applied first.
        ctx_.sboxKey[k - 1 - i] = reedSolomon(me[i], mo[i]);
    }
    for (std::uint32_t i = 0; i < 20; ++i) {
        // The multiplier repeats one value in all four bytes: i = 3 gives 0x06060606 here and
        // 0x07070707 for b. Even key words feed a, odd ones b.
        const std::uint32_t a = h(i * 0x02020202u, me);
        const std::uint32_t b = LVxRot32(h(i * 0x02020202u + 0x01010101u, mo), 8);
        ctx_.subkeys[2 * i] = a + b;
        // Sums wrap modulo 2^32, as the cipher requires. Subkeys 0 to 3 whiten the input, 4 to 7
        // the output, and 8 to 39 serve the 16 rounds in pairs.
        ctx_.subkeys[2 * i + 1] = LVxRot32(a + 2 * b, 9);
    }
    // Needs keySize and the finished sboxKey.
    buildKeyedTables();

    if (iv != nullptr) {
        std::memcpy(ctx_.iv.data(), iv, BlockSize);
    }
    ctx_.chainingValue = ctx_.iv;
    // A plain memset on arrays about to go out of scope could be optimised away; OPENSSL_cleanse
    // is not.
    OPENSSL_cleanse(padded, sizeof padded);
    OPENSSL_cleanse(me, sizeof me);
    OPENSSL_cleanse(mo, sizeof mo);
}

// Full keying: entry x of table j is byte x through the key-dependent S-box chain of
// position j and MDS column j, so g is four lookups.
void VxAESTwo::buildKeyedTables() {
    for (int x = 0; x < 256; ++x) {
        // All four positions start from the same x, since each table is later indexed by its own
        // input byte.
        std::uint8_t y[4] = {std::uint8_t(x), std::uint8_t(x), std::uint8_t(x), std::uint8_t(x)};
        substitute(y, ctx_.sboxKey.data(), ctx_.keySize / 64, tables_.q());
        for (int j = 0; j < 4; ++j) {
            ctx_.keyedTables[256 * j + x] = tables_.table(j)[y[j]];
        }
    }
}

namespace {

// g: four lookups in the keyed tables, which lie one after the other in the context.
[[gnu::always_inline]] inline std::uint32_t g(const CipherContext& c, std::uint32_t x) {
    const std::uint32_t* t = c.keyedTables.data();
    // For x = 0x04030201 this reads entries 1, 258, 515 and 772. The last index needs no mask, as
    // the shift leaves only eight bits.
    return t[x & 0xFF] ^ t[256 + ((x >> 8) & 0xFF)] ^ t[512 + ((x >> 16) & 0xFF)] ^
           t[768 + (x >> 24)];
}

// Round n on the half (a, b), updating (c, d). Each library call is placed where the fewest
// values are live, so they stay in registers across the calls.
[[gnu::always_inline]] inline void encryptRound(const CipherContext& ctx, std::uint32_t a,
                                                std::uint32_t b, std::uint32_t& c, std::uint32_t& d,
                                                int n) {
    const std::uint32_t rot = LVxRot32(b, 8);
    const std::uint32_t t0 = g(ctx, a);
    const std::uint32_t t1 = g(ctx, rot);
    const std::uint32_t f1 = t0 + 2 * t1 + ctx.subkeys[2 * n + 9];
    // c is xored and then rotated, while d is rotated and then xored; decryptRound() has to mirror
    // this order. a and b stay unchanged, which lets it recompute the same t0 and t1.
    c = RVxRot32(c ^ (t0 + t1 + ctx.subkeys[2 * n + 8]), 1);
    d = LVxRot32(d, 1) ^ f1;
}

// Undoes round n: (a, b) as the round left them, (c, d) back to what it got.
[[gnu::always_inline]] inline void decryptRound(const CipherContext& ctx, std::uint32_t a,
                                                std::uint32_t b, std::uint32_t& c, std::uint32_t& d,
                                                int n) {
    const std::uint32_t rot = LVxRot32(b, 8);
    const std::uint32_t t0 = g(ctx, a);
    const std::uint32_t t1 = g(ctx, rot);
    const std::uint32_t f0 = t0 + t1 + ctx.subkeys[2 * n + 8];
    // The round rotated d left before the xor, so the xor comes off first here; for c it is the
    // other way round.
    d = RVxRot32(d ^ (t0 + 2 * t1 + ctx.subkeys[2 * n + 9]), 1);
    c = LVxRot32(c, 1) ^ f0;
}

} // namespace

void VxAESTwo::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    const CipherContext& c = ctx_;
    std::uint32_t r0 = loadLE(in) ^ c.subkeys[0];
    std::uint32_t r1 = loadLE(in + 4) ^ c.subkeys[1];
    std::uint32_t r2 = loadLE(in + 8) ^ c.subkeys[2];
    std::uint32_t r3 = loadLE(in + 12) ^ c.subkeys[3];
    // Two rounds per pass, so the halves swap by naming instead of by moves.
#pragma GCC unroll 8
    for (int n = 0; n < 16; n += 2) {
        encryptRound(c, r0, r1, r2, r3, n);
        encryptRound(c, r2, r3, r0, r1, n + 1);
    }
    // The halves leave crossed, r2 and r3 first, because no swap follows the last round. All input
    // was loaded before this first store, which is what permits in and out to be one buffer.
    storeLE(out, r2 ^ c.subkeys[4]);
    storeLE(out + 4, r3 ^ c.subkeys[5]);
    storeLE(out + 8, r0 ^ c.subkeys[6]);
    storeLE(out + 12, r1 ^ c.subkeys[7]);
}

void VxAESTwo::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    const CipherContext& c = ctx_;
    std::uint32_t r2 = loadLE(in) ^ c.subkeys[4];
    std::uint32_t r3 = loadLE(in + 4) ^ c.subkeys[5];
    std::uint32_t r0 = loadLE(in + 8) ^ c.subkeys[6];
    std::uint32_t r1 = loadLE(in + 12) ^ c.subkeys[7];
#pragma GCC unroll 8
    // Runs the rounds from 15 down to 0. Round 15 changed r0 and r1, so these are restored first,
    // from r2 and r3.
    for (int n = 15; n > 0; n -= 2) {
        decryptRound(c, r2, r3, r0, r1, n);
        decryptRound(c, r0, r1, r2, r3, n - 1);
    }
    storeLE(out, r0 ^ c.subkeys[0]);
    storeLE(out + 4, r1 ^ c.subkeys[1]);
    storeLE(out + 8, r2 ^ c.subkeys[2]);
    storeLE(out + 12, r3 ^ c.subkeys[3]);
}

void VxAESTwo::cbcEncryptBlock(const std::uint8_t* in, std::uint8_t* out) {
    std::uint8_t mixed[BlockSize];
    XVxorBlock(in, ctx_.chainingValue.data(), mixed, BlockSize);
    encryptBlock(mixed, out);
    std::memcpy(ctx_.chainingValue.data(), out, BlockSize);
}

void VxAESTwo::cbcDecryptBlock(const std::uint8_t* in, std::uint8_t* out) {
    std::uint8_t saved[BlockSize];
    // When in and out are the same buffer, decryptBlock() overwrites the ciphertext that the next
    // block needs as chaining value.
    std::memcpy(saved, in, BlockSize);
    decryptBlock(in, out);
    XVxorBlock(out, ctx_.chainingValue.data(), out, BlockSize);
    std::memcpy(ctx_.chainingValue.data(), saved, BlockSize);
}

void VxAESTwo::cbcEncrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
    // A trailing partial block is left alone: for size 40, bytes 0 to 31 are processed and the
    // last 8 of out are not written.
    for (std::size_t i = 0; i + BlockSize <= size; i += BlockSize) {
        cbcEncryptBlock(in + i, out + i);
    }
}

// Continues from the chaining value that the previous CBC call left, in either direction, so
// decrypting what this object has just encrypted needs reset() first.
void VxAESTwo::cbcDecrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
    for (std::size_t i = 0; i + BlockSize <= size; i += BlockSize) {
        cbcDecryptBlock(in + i, out + i);
    }
}

void VxAESTwo::reset() {
    ctx_.chainingValue = ctx_.iv;
}

// Takes the key material with it, so init() must run again before the next block.
void VxAESTwo::burn() {
    OPENSSL_cleanse(&ctx_, sizeof ctx_);
}

// Changes only the stored IV; a running chain goes on until reset(). Call it after init(), which
// replaces the IV.
void VxAESTwo::setIv(const std::uint8_t* iv) {
    std::memcpy(ctx_.iv.data(), iv, BlockSize);
}

} // namespace crypto
