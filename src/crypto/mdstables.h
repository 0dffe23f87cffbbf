#pragma once
// The MDS matrix of the block cipher folded with the last byte permutation of each column:
// table j, entry x = column j of the matrix times q(x), packed with row 0 in the low byte.
// Built once per set of q permutations and read-only afterwards.
#include "crypto/qtables.h"

#include <array>
#include <cstdint>

namespace crypto {

class MdsTables {
public:
    explicit MdsTables(const QTables& q);

    const QTables& q() const { return q_; }
    const std::array<std::uint32_t, 256>& table(int column) const { return tables_[column]; }

    // The tables over QTables::product(), built on first use.
    static const MdsTables& product();

private:
    QTables q_;
    std::array<std::array<std::uint32_t, 256>, 4> tables_;
};

} // namespace crypto
