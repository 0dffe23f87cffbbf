#pragma once
// The pair of fixed 8-bit permutations (q0, q1) that the block cipher's h function uses.
#include <array>
#include <cstdint>

namespace crypto {

struct QTables {
    std::array<std::uint8_t, 256> q0;
    std::array<std::uint8_t, 256> q1;

    // The pair the product uses: its own q0 and, as q1, the inverse of q0. Encrypted files
    // depend on these values, so they never change.
    static const QTables& product();
};

} // namespace crypto
