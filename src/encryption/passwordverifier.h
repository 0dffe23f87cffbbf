#pragma once
// The password check kept beside an encrypted file. The encrypted format has no header and
// stays as it is, so the check lives in the extended attribute user.tandrel.pwcheck: a
// salted, slow hash (PBKDF2-HMAC-SHA256) of the cipher key, never the key itself. Decryption
// compares it before touching a file, so a wrong password cannot garble anything.
//
// Stored text: "tandrel1$pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>".
#include <QByteArray>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace encryption {

class PasswordVerifier {
public:
    static constexpr const char* AttributeName = "user.tandrel.pwcheck";
    static constexpr int DefaultIterations = 600000;
    // Stored values asking for more work than this are not taken as checks.
    static constexpr int MaxIterations = 10000000;

    enum class Match { Matches, Differs, Unreadable };

    // iterations: the work factor of values made by this object (lower only in tests).
    explicit PasswordVerifier(const std::array<std::uint8_t, 32>& key,
                              int iterations = DefaultIterations);
    ~PasswordVerifier();
    PasswordVerifier(const PasswordVerifier&) = delete;
    PasswordVerifier& operator=(const PasswordVerifier&) = delete;

    // The value stored with the files this object encrypts: one random salt per object, so a
    // run over many files derives once.
    const QByteArray& value();
    // Whether a stored value was made from this key. Derivations are kept per salt and work
    // factor, so the files of one run cost one derivation.
    Match check(const QByteArray& stored);

private:
    QByteArray derive(const QByteArray& salt, int iterations);

    std::array<std::uint8_t, 32> key_{};
    int iterations_;
    QByteArray value_;
    std::map<std::pair<QByteArray, int>, QByteArray> derived_;
};

} // namespace encryption
