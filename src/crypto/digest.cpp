#include "crypto/digest.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace crypto {

namespace {

const EVP_MD* evpOf(DigestType type) {
    switch (type) {
    case DigestType::MD5:
        return EVP_md5();
    case DigestType::SHA1:
        return EVP_sha1();
    case DigestType::SHA224:
        return EVP_sha224();
    case DigestType::SHA256:
        return EVP_sha256();
    case DigestType::SHA384:
        return EVP_sha384();
    case DigestType::SHA512:
        return EVP_sha512();
    case DigestType::SHA512_224:
        return EVP_sha512_224();
    case DigestType::SHA512_256:
        return EVP_sha512_256();
    }
    // Reached only by a value cast into the enum from outside its enumerators.
    throw std::invalid_argument("unknown digest type");
}

// The algorithm fetched once for the program: a legacy EVP_MD makes every EVP_DigestInit_ex
// look it up again, which costs more than hashing a small file.
const EVP_MD* fetched(DigestType type) {
    struct Fetched {
        EVP_MD* md;
        ~Fetched() { EVP_MD_free(md); }
    };
    static const Fetched all[] = {
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::MD5)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA1)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA224)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA256)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA384)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA512)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA512_224)), nullptr)},
        {EVP_MD_fetch(nullptr, EVP_MD_get0_name(evpOf(DigestType::SHA512_256)), nullptr)},
    };
    const EVP_MD* md = all[static_cast<std::size_t>(type)].md;
    return md != nullptr ? md : evpOf(type);
}

} // namespace

std::size_t digestSize(DigestType type) {
    return static_cast<std::size_t>(EVP_MD_get_size(evpOf(type)));
}

void Digest::CtxDeleter::operator()(evp_md_ctx_st* ctx) const {
    EVP_MD_CTX_free(ctx);
}

Digest::Digest(DigestType type) : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), fetched(type), nullptr) != 1) {
        throw std::runtime_error("cannot initialise the message digest");
    }
}

Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::update(const void* data, std::size_t size) {
    // An empty piece never reaches OpenSSL, so data may be null when size is 0.
    if (size > 0 && EVP_DigestUpdate(ctx_.get(), data, size) != 1) {
        throw std::runtime_error("message digest update failed");
    }
}

std::vector<std::uint8_t> Digest::finish() {
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), out.data(), &length) != 1) {
        throw std::runtime_error("message digest final failed");
    }
    // The buffer starts at the largest digest size and is cut to the real one, 20 bytes for SHA-1.
    out.resize(length);
    return out;
}

std::vector<std::uint8_t> Digest::of(DigestType type, const void* data, std::size_t size) {
    Digest digest(type);
    digest.update(data, size);
    return digest.finish();
}

std::string toHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high nibble goes first: 0xA7 becomes "a7".
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0F]);
    }
    return out;
}

std::string hexDigest(DigestType type, std::string_view data) {
    return toHex(Digest::of(type, data.data(), data.size()));
}

} // namespace crypto
