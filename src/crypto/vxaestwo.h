#pragma once
// VxAESTwo: a 128-bit block cipher with the structure of Twofish (16 rounds, key-dependent
// S-boxes, MDS matrix, PHT, whitening) over the q permutations of an MdsTables, with CBC
// chaining. The 32-bit rotations and the CBC xor go through libvxtool.
#include "crypto/mdstables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace crypto {

// Everything one keyed use of the cipher holds; burn() wipes it.
struct CipherContext {
    std::int32_t keySize = 0;                // 128, 192 or 256 bits
    std::array<std::uint32_t, 40> subkeys{}; // K0..K39
    std::array<std::uint32_t, 4> sboxKey{};  // S(k-1)..S0 from the Reed-Solomon step
    // Table j (entries 256*j .. 256*j+255): byte j of g's input through the keyed S-box and
    // MDS column j; g is the xor of four lookups.
    std::array<std::uint32_t, 4 * 256> keyedTables{};
    std::array<std::uint8_t, 16> iv{};
    std::array<std::uint8_t, 16> chainingValue{};
};

class VxAESTwo {
public:
    static constexpr std::size_t BlockSize = 16;
    static constexpr std::size_t MaxKeyLength = 32;

    explicit VxAESTwo(const MdsTables& tables = MdsTables::product());
    ~VxAESTwo();
    VxAESTwo(const VxAESTwo&) = delete;
    VxAESTwo& operator=(const VxAESTwo&) = delete;

    // Keys the cipher: keyLength <= 16 gives a 128-bit, <= 24 a 192-bit, otherwise a 256-bit
    // key (zero-padded); at most 32 bytes. iv may be null (all zero).
    void init(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* iv = nullptr);

    // One block; in and out may be the same buffer.
    void encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // out = E(in xor chaining value); chaining value = out.
    void cbcEncryptBlock(const std::uint8_t* in, std::uint8_t* out);
    // out = D(in) xor chaining value; chaining value = in. in and out may be the same buffer.
    void cbcDecryptBlock(const std::uint8_t* in, std::uint8_t* out);
    // Whole blocks in a row (size a multiple of 16); in and out may be the same buffer.
    void cbcEncrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    void cbcDecrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t size);

    // chaining value = IV.
    void reset();
    // Overwrites the whole context with zeros.
    void burn();

    const CipherContext& context() const { return ctx_; }
    void setIv(const std::uint8_t* iv);

private:
    std::uint32_t h(std::uint32_t x, const std::uint32_t* l) const;
    void buildKeyedTables();

    const MdsTables& tables_;
    CipherContext ctx_;
};

} // namespace crypto
