#include "encryption/passwordverifier.h"

#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace encryption {

namespace {

constexpr int SaltSize = 16;
constexpr int HashSize = 32;
const QByteArray Prefix = QByteArrayLiteral("tandrel1$pbkdf2-sha256$");

} // namespace

PasswordVerifier::PasswordVerifier(const std::array<std::uint8_t, 32>& key, int iterations)
    : key_(key), iterations_(iterations) {}

PasswordVerifier::~PasswordVerifier() {
    OPENSSL_cleanse(key_.data(), key_.size());
    for (auto& [salt, hash] : derived_) {
        OPENSSL_cleanse(hash.data(), std::size_t(hash.size()));
    }
}

QByteArray PasswordVerifier::derive(const QByteArray& salt, int iterations) {
    const auto known = derived_.find({salt, iterations});
    if (known != derived_.end()) {
        return known->second;
    }
    QByteArray hash(HashSize, '\0');
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key_.data()), int(key_.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashSize,
                          reinterpret_cast<unsigned char*>(hash.data())) != 1) {
        return {};
    }
    derived_.emplace(std::pair{salt, iterations}, hash);
    return hash;
}

const QByteArray& PasswordVerifier::value() {
    if (value_.isEmpty()) {
        QByteArray salt(SaltSize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltSize) != 1) {
            return value_;
        }
        const QByteArray hash = derive(salt, iterations_);
        if (hash.isEmpty()) {
            return value_;
        }
        value_ = Prefix + QByteArray::number(iterations_) + '$' + salt.toHex() + '$' + hash.toHex();
    }
    return value_;
}

PasswordVerifier::Match PasswordVerifier::check(const QByteArray& stored) {
    if (!stored.startsWith(Prefix)) {
        return Match::Unreadable;
    }
    const QList<QByteArray> parts = stored.mid(Prefix.size()).split('$');
    if (parts.size() != 3) {
        return Match::Unreadable;
    }
    bool numeric = false;
    const int iterations = parts[0].toInt(&numeric);
    const QByteArray salt = QByteArray::fromHex(parts[1]);
    const QByteArray hash = QByteArray::fromHex(parts[2]);
    if (!numeric || iterations < 1 || iterations > MaxIterations || salt.isEmpty() ||
        hash.size() != HashSize) {
        return Match::Unreadable;
    }
    const QByteArray mine = derive(salt, iterations);
    if (mine.isEmpty()) {
        return Match::Unreadable;
    }
    return CRYPTO_memcmp(mine.constData(), hash.constData(), HashSize) == 0 ? Match::Matches
                                                                            : Match::Differs;
}

} // namespace encryption
