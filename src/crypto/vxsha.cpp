#include "crypto/vxsha.h"

#include <bit>
#include <cstring>
#include <openssl/crypto.h>

namespace crypto {

VxSHA::VxSHA(const InitialValue& initialValue) : m_initialValue(initialValue) {
    init();
}

VxSHA::~VxSHA() {
    OPENSSL_cleanse(&m_ctx, sizeof m_ctx);
}

void VxSHA::init() {
    OPENSSL_cleanse(&m_ctx, sizeof m_ctx);
    m_ctx.chainingWords = m_initialValue;
}

void VxSHA::update(const void* data, std::size_t count) {
    // The 64-bit bit count lives in two 32-bit halves; a carry out of the low half goes up.
    std::uint64_t bits =
        (std::uint64_t(std::uint32_t(m_ctx.bitCountHigh)) << 32) | std::uint32_t(m_ctx.bitCountLow);
    bits += std::uint64_t(count) * 8;
    m_ctx.bitCountHigh = std::int32_t(std::uint32_t(bits >> 32));
    m_ctx.bitCountLow = std::int32_t(std::uint32_t(bits));

    const auto* p = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        const std::size_t room = 64 - std::size_t(m_ctx.index);
        const std::size_t n = count < room ? count : room;
        std::memcpy(m_ctx.buffer.data() + m_ctx.index, p, n);
        m_ctx.index += std::int32_t(n);
        p += n;
        count -= n;
        if (m_ctx.index == 64) {
            compress();
            m_ctx.index = 0;
        }
    }
}

std::array<std::uint8_t, VxSHA::DigestSize> VxSHA::final() {
    m_ctx.buffer[m_ctx.index] = 0x80;
    if (m_ctx.index >= 56) {
        compress();
    }
    const auto high = std::uint32_t(m_ctx.bitCountHigh);
    const auto low = std::uint32_t(m_ctx.bitCountLow);
    for (int i = 0; i < 4; ++i) {
        m_ctx.buffer[56 + i] = std::uint8_t(high >> (24 - 8 * i));
        m_ctx.buffer[60 + i] = std::uint8_t(low >> (24 - 8 * i));
    }
    compress();

    std::array<std::uint8_t, DigestSize> out{};
    for (int w = 0; w < 5; ++w) {
        for (int i = 0; i < 4; ++i) {
            out[4 * w + i] = std::uint8_t(m_ctx.chainingWords[w] >> (24 - 8 * i));
        }
    }
    // The bit count follows low half first, each half little-endian: the byte order every
    // stored key was made with.
    for (int i = 0; i < 4; ++i) {
        out[20 + i] = std::uint8_t(low >> (8 * i));
        out[24 + i] = std::uint8_t(high >> (8 * i));
    }
    OPENSSL_cleanse(&m_ctx, sizeof m_ctx);
    return out;
}

// The SHA-1 compression function; the buffer is cleared afterwards.
void VxSHA::compress() {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* b = m_ctx.buffer.data() + 4 * i;
        w[i] = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
               (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = m_ctx.chainingWords[0];
    std::uint32_t b = m_ctx.chainingWords[1];
    std::uint32_t c = m_ctx.chainingWords[2];
    std::uint32_t d = m_ctx.chainingWords[3];
    std::uint32_t e = m_ctx.chainingWords[4];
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
    m_ctx.chainingWords[0] += a;
    m_ctx.chainingWords[1] += b;
    m_ctx.chainingWords[2] += c;
    m_ctx.chainingWords[3] += d;
    m_ctx.chainingWords[4] += e;
    m_ctx.buffer.fill(0);
    OPENSSL_cleanse(w, sizeof w);
}

} // namespace crypto
