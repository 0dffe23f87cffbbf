#include "encryption/encryptedformat.h"

#include <openssl/crypto.h>

namespace encryption {

EncryptedFormat::EncryptedFormat(const std::array<std::uint8_t, 32>& key, Direction direction)
    : direction_(direction) {
    cipher_.init(key.data(), key.size());
    // IV = E(0): the CBC step on a zero block from a zero chaining value.
    std::uint8_t iv[crypto::VxAESTwo::BlockSize] = {};
    cipher_.cbcEncryptBlock(iv, iv);
    cipher_.setIv(iv);
    cipher_.reset();
}

void EncryptedFormat::transform(std::uint8_t* data, std::size_t size) {
    const std::size_t full = size - size % crypto::VxAESTwo::BlockSize;
    if (direction_ == Direction::Encrypt) {
        cipher_.cbcEncrypt(data, data, full);
    } else {
        cipher_.cbcDecrypt(data, data, full);
    }
    const std::size_t tail = size - full;
    if (tail < 2) {
        return; // the first tail byte stays as it is
    }
    // S is the CBC step on a copy of the chaining value, that is E(0): the same as the IV.
    std::uint8_t s[crypto::VxAESTwo::BlockSize] = {};
    cipher_.encryptBlock(s, s);
    for (std::size_t j = 1; j < tail; ++j) {
        data[full + j] ^= s[j];
    }
    OPENSSL_cleanse(s, sizeof s);
}

} // namespace encryption
