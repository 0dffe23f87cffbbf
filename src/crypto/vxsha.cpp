/*
 * Hashes a byte stream with SHA-1's compression function from a given initial value, and appends
 * the message's bit count to the result. update() collects bytes in a 64-byte buffer and
 * compress() folds each full one into the chaining words. final() pads, writes the result and
 * wipes the state, so init() must run before the object hashes again.
 */
#include "crypto/vxsha.h"

#include <bit>
#include <cstring>
#include <openssl/crypto.h>

namespace crypto {

VxSHA::VxSHA(const InitialValue& initialValue) : initialValue_(initialValue) {
    init();
}

VxSHA::~VxSHA() {
    OPENSSL_cleanse(&ctx_, sizeof ctx_);
}

void VxSHA::init() {
    // The zeroed buffer matters too: final() writes no padding zeros of its own.
    OPENSSL_cleanse(&ctx_, sizeof ctx_);
    ctx_.chainingWords = initialValue_;
}

void VxSHA::update(const void* data, std::size_t count) {
    // The 64-bit bit count lives in two 32-bit halves; a carry out of the low half goes up.
    std::uint64_t bits =
        (std::uint64_t(std::uint32_t(ctx_.bitCountHigh)) << 32) | std::uint32_t(ctx_.bitCountLow);
    // The stored halves are signed and go through uint32_t above, or a negative low half would
    // fill the upper 32 bits when widened.
    bits += std::uint64_t(count) * 8;
    ctx_.bitCountHigh = std::int32_t(std::uint32_t(bits >> 32));
    ctx_.bitCountLow = std::int32_t(std::uint32_t(bits));

    const auto* p = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        // index stays below 64 between calls, so room is at least 1. With index 60 and 10 bytes, 4
        // complete the block and 6 start the next.
        const std::size_t room = 64 - std::size_t(ctx_.index);
        const std::size_t n = count < room ? count : room;
        std::memcpy(ctx_.buffer.data() + ctx_.index, p, n);
        ctx_.index += std::int32_t(n);
        p += n;
        count -= n;
        if (ctx_.index == 64) {
            compress();
            ctx_.index = 0;
        }
    }
}

std::array<std::uint8_t, VxSHA::DigestSize> VxSHA::final() {
    ctx_.buffer[ctx_.index] = 0x80;
    // The length needs bytes 56 to 63. With index 55 the marker still fits before it; from 56 on,
    // this block goes out first and the length gets a block of its own, which compress() has left
    // zeroed.
    if (ctx_.index >= 56) {
        compress();
    }
    const auto high = std::uint32_t(ctx_.bitCountHigh);
    const auto low = std::uint32_t(ctx_.bitCountLow);
    for (int i = 0; i < 4; ++i) {
        // Big-endian, high half first, as SHA-1 padding demands; the copy in the result below is
        // ordered differently.
        ctx_.buffer[56 + i] = std::uint8_t(high >> (24 - 8 * i));
        ctx_.buffer[60 + i] = std::uint8_t(low >> (24 - 8 * i));
    }
    compress();

    std::array<std::uint8_t, DigestSize> out{};
    for (int w = 0; w < 5; ++w) {
        for (int i = 0; i < 4; ++i) {
            out[4 * w + i] = std::uint8_t(ctx_.chainingWords[w] >> (24 - 8 * i));
        }
    }
    // The bit count follows low half first, each half little-endian: the byte order every
    // stored key was made with.
    for (int i = 0; i < 4; ++i) {
        // For 248 hashed bytes the count is 1984, or 0x7C0, so out[20] is 0xC0 and out[21] is
        // 0x07. Bytes 28 to 31 stay zero.
        out[20 + i] = std::uint8_t(low >> (8 * i));
        out[24 + i] = std::uint8_t(high >> (8 * i));
    }
    OPENSSL_cleanse(&ctx_, sizeof ctx_);
    return out;
}

// The SHA-1 compression function; the buffer is cleared afterwards.
void VxSHA::compress() {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* b = ctx_.buffer.data() + 4 * i;
        w[i] = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
               (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
    }
    for (int i = 16; i < 80; ++i) {
        // Expands the 16 big-endian message words to one word for each of the 80 steps.
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = ctx_.chainingWords[0];
    std::uint32_t b = ctx_.chainingWords[1];
    std::uint32_t c = ctx_.chainingWords[2];
    std::uint32_t d = ctx_.chainingWords[3];
    std::uint32_t e = ctx_.chainingWords[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f;
        std::uint32_t k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    // Adding to the old words, rather than replacing them, chains this block to those before it.
    ctx_.chainingWords[0] += a;
    ctx_.chainingWords[1] += b;
    ctx_.chainingWords[2] += c;
    ctx_.chainingWords[3] += d;
    ctx_.chainingWords[4] += e;
    ctx_.buffer.fill(0);
    OPENSSL_cleanse(w, sizeof w);
}

} // namespace crypto
