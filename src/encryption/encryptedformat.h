#pragma once
// The encrypted file format, applied piece by piece: VxAESTwo CBC over the full 16-byte
// blocks with IV = E(0), then the tail (n mod 16 bytes): its first byte unchanged, the rest
// xored with S = E(0). No header; the length stays the same. Encrypting and decrypting
// differ only in the full blocks.
#include "crypto/vxaestwo.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace encryption {

class EncryptedFormat {
public:
    enum class Direction { Encrypt, Decrypt };
    // Files are read, transformed and written in pieces of this size.
    static constexpr std::size_t ChunkSize = 8192;

    EncryptedFormat(const std::array<std::uint8_t, 32>& key, Direction direction);

    // Transforms the next piece of the file in place. The chaining value runs on from the
    // previous piece, so every piece except the file's last one must be a multiple of 16.
    void transform(std::uint8_t* data, std::size_t size);

private:
    crypto::VxAESTwo cipher_;
    Direction direction_;
};

} // namespace encryption
