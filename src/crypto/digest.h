#pragma once
// The published message digests (MD5, SHA-1, SHA-2 family) through OpenSSL's EVP interface.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct evp_md_ctx_st;

namespace crypto {

enum class DigestType { MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SHA512_224, SHA512_256 };

// Size of the digest in bytes (16 for MD5, 20 for SHA-1, ...).
std::size_t digestSize(DigestType type);

class Digest {
public:
    explicit Digest(DigestType type);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;

    void update(const void* data, std::size_t size);
    // Returns the digest of everything passed to update(); call once.
    std::vector<std::uint8_t> finish();

    static std::vector<std::uint8_t> of(DigestType type, const void* data, std::size_t size);

private:
    struct CtxDeleter {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    std::unique_ptr<evp_md_ctx_st, CtxDeleter> ctx_;
};

// Two lowercase hexadecimal digits per byte, most significant nibble first, no separators.
std::string toHex(const std::uint8_t* data, std::size_t size);
inline std::string toHex(const std::vector<std::uint8_t>& bytes) {
    return toHex(bytes.data(), bytes.size());
}

// Lowercase hex digest of a byte string (for example the UTF-8 bytes of a password).
std::string hexDigest(DigestType type, std::string_view data);

} // namespace crypto
