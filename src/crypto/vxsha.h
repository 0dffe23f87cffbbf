#pragma once
// VxSHA: the SHA-1 compression function with a chaining start value of our own and a
// 32-byte result: the five chaining words (big-endian), the low and then the high half of the
// bit count (each little-endian), four zero bytes. Used only to turn a key text into a cipher
// key.
#include <array>
#include <cstddef>
#include <cstdint>

namespace crypto {

struct HashContext {
    std::array<std::uint32_t, 5> chainingWords{}; // H0..H4
    std::int32_t bitCountHigh = 0;
    std::int32_t bitCountLow = 0;
    std::array<std::uint8_t, 64> buffer{};
    std::int32_t index = 0;
};

class VxSHA {
public:
    static constexpr std::size_t DigestSize = 32;
    using InitialValue = std::array<std::uint32_t, 5>;

    // The product's own start value. Every encrypted file depends on it: never change it.
    static constexpr InitialValue ProductInitialValue = {0x99752816u, 0xA435CC94u, 0x7D6AB114u,
                                                         0xB04A5F6Fu, 0x820562BDu};

    explicit VxSHA(const InitialValue& initialValue = ProductInitialValue);
    ~VxSHA();
    VxSHA(const VxSHA&) = delete;
    VxSHA& operator=(const VxSHA&) = delete;

    void init();
    void update(const void* data, std::size_t count);
    // The 32-byte result; the context is wiped afterwards.
    std::array<std::uint8_t, DigestSize> final();

private:
    void compress();

    InitialValue initialValue_;
    HashContext ctx_;
};

} // namespace crypto
