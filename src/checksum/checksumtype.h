#pragma once
#include "crypto/digest.h"

#include <array>

namespace checksum {

// One type of the checksum window: the type number of its button, the caption, the digest
// and the extension of the checksum file.
struct ChecksumType {
    int type;
    const char* caption;
    crypto::DigestType digest;
    const char* extension;
};

// The nine types in the order of the window's buttons; the index is the type number.
const std::array<ChecksumType, 9>& checksumTypes();
// The type with that number; MD5 for a number out of range.
const ChecksumType& checksumType(int type);

} // namespace checksum
