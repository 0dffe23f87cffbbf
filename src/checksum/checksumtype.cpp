#include "checksum/checksumtype.h"

namespace checksum {

const std::array<ChecksumType, 9>& checksumTypes() {
    using crypto::DigestType;
    static const std::array<ChecksumType, 9> types = {{
        {0, "MD5", DigestType::MD5, ".md5"},
        {1, "SHA1", DigestType::SHA1, ".sha1"},
        {2, "SHA2", DigestType::SHA256, ".sha2"},
        {3, "SHA2_224", DigestType::SHA224, ".sha224"},
        {4, "SHA2_256", DigestType::SHA256, ".sha256"},
        {5, "SHA2_384", DigestType::SHA384, ".sha384"},
        {6, "SHA2_512", DigestType::SHA512, ".sha512"},
        {7, "SHA2_512_224", DigestType::SHA512_224, ".sha2_512_224"},
        {8, "SHA2_512_256", DigestType::SHA512_256, ".sha2_512_256"},
    }};
    return types;
}

const ChecksumType& checksumType(int type) {
    const auto& types = checksumTypes();
    return type >= 0 && type < static_cast<int>(types.size())
               ? types[static_cast<std::size_t>(type)]
               : types[0];
}

} // namespace checksum
