#include "crypto/mdstables.h"

namespace crypto {

namespace {

// Multiplication in GF(2^8) modulo x^8+x^6+x^5+x^3+1 (0x169) by the matrix elements 0x5B and
// 0xEF, through the shift-register shortcuts: 0x5B = 1 + 1/x^2, 0xEF = 1 + 1/x + 1/x^2.
constexpr std::uint32_t lfsr1(std::uint32_t v) {
    return (v >> 1) ^ ((v & 1) ? 0xB4 : 0);
}
constexpr std::uint32_t lfsr2(std::uint32_t v) {
    return (v >> 2) ^ ((v & 2) ? 0xB4 : 0) ^ ((v & 1) ? 0x5A : 0);
}
constexpr std::uint32_t mulX(std::uint32_t v) {
    return v ^ lfsr2(v);
}
constexpr std::uint32_t mulY(std::uint32_t v) {
    return v ^ lfsr1(v) ^ lfsr2(v);
}

constexpr std::uint32_t pack(std::uint32_t r0, std::uint32_t r1, std::uint32_t r2,
                             std::uint32_t r3) {
    return r0 | (r1 << 8) | (r2 << 16) | (r3 << 24);
}

} // namespace

MdsTables::MdsTables(const QTables& q) : q_(q) {
    for (int x = 0; x < 256; ++x) {
        // Columns 0 and 2 end with q1, columns 1 and 3 with q0.
        const std::uint32_t a1 = q.q1[x];
        const std::uint32_t ax = mulX(a1);
        const std::uint32_t ay = mulY(a1);
        const std::uint32_t b1 = q.q0[x];
        const std::uint32_t bx = mulX(b1);
        const std::uint32_t by = mulY(b1);
        tables_[0][x] = pack(a1, ax, ay, ay);
        tables_[1][x] = pack(by, by, bx, b1);
        tables_[2][x] = pack(ax, ay, a1, ay);
        tables_[3][x] = pack(bx, b1, by, bx);
    }
}

const MdsTables& MdsTables::product() {
    static const MdsTables tables(QTables::product());
    return tables;
}

} // namespace crypto
